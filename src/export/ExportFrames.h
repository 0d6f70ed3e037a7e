#pragma once

#include <string>

class Frame;

// The frames an export writes, asked for in order: the open animation's, or a file's read one at a
// time so that memory does not grow with the frame count.
class ExportFrames {
public:
    virtual ~ExportFrames() = default;
    virtual int Count() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Frame `index`, asked for as 0, 1, 2, ...; null when it cannot be had, Failure() then saying why.
    virtual const Frame* At(int index) = 0;
    virtual std::string Failure() const { return {}; }
    // A second thread may write frames ahead of the export: it asks Shared for frames after the last one
    // the export has reached, at most SharedLead() past it, each once, in order. 0 when it may not.
    virtual int SharedLead() const { return 0; }
    // Frame `index` for that thread, from that thread; it stays as it is until the export has passed it.
    // Null when it cannot be had.
    virtual const Frame* Shared(int /*index*/) { return nullptr; }
};
