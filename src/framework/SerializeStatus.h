#pragma once

// How reading or writing a document's contents ended.
enum class SerializeStatus {
    Done,
    BadFormat,   // the data is short, inconsistent or out of range, or could not be written
    OutOfMemory, // the contents would not fit in memory; nothing was changed
};
