/*
 * Decodes the fixed 16-byte PCM part of a "fmt " record into a PcmWaveFormat; any bytes after
 * those 16 are left unread.
 */
#include "PcmWaveFormat.h"

#include "framework/LittleEndian.h"

bool PcmWaveFormat::Parse(const std::uint8_t* block, std::size_t size, PcmWaveFormat& format) {
    // A null or short block leaves every field of `format` as it was.
    if (block == nullptr || size < kRecordBytes) {
        return false;
    }
    format.formatTag = ReadLe16(block);
    format.channels = ReadLe16(block + 2);
    format.samplesPerSec = ReadLe32(block + 4);
    format.avgBytesPerSec = ReadLe32(block + 8);
    format.blockAlign = ReadLe16(block + 12);
    format.bitsPerSample = ReadLe16(block + 14);
    return true;
}
