#include "PcmWaveFormat.h"

namespace {

std::uint16_t Word(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t DoubleWord(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

} // namespace

bool PcmWaveFormat::Parse(const std::uint8_t* block, std::size_t size, PcmWaveFormat& format) {
    if (block == nullptr || size < kRecordBytes) {
        return false;
    }
    format.formatTag = Word(block);
    format.channels = Word(block + 2);
    format.samplesPerSec = DoubleWord(block + 4);
    format.avgBytesPerSec = DoubleWord(block + 8);
    format.blockAlign = Word(block + 12);
    format.bitsPerSample = Word(block + 14);
    return true;
}
