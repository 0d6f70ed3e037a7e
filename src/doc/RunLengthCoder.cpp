#include "RunLengthCoder.h"

#include "framework/CArchive.h"

#include <cstring>

namespace {

// Length of the run of `value` that starts at `p`, at most `limit` bytes.
std::size_t RunLength(const std::uint8_t* p, std::size_t limit, std::uint8_t value) {
    std::size_t n = 0;
    // Compare a word at a time through the long stretches of paper and ink.
    std::uint64_t pattern;
    std::memset(&pattern, value, sizeof pattern);
    while (n + 8 <= limit) {
        std::uint64_t word;
        std::memcpy(&word, p + n, sizeof word);
        if (word != pattern) {
            break;
        }
        n += 8;
    }
    while (n < limit && p[n] == value) {
        ++n;
    }
    return n;
}

} // namespace

void WriteRuns(CArchive& ar, const std::uint8_t* pixels, std::size_t size, std::uint32_t maxRun) {
    std::size_t pos = 0;
    while (pos < size) {
        const std::uint8_t value = pixels[pos];
        const std::size_t left = size - pos;
        const std::size_t count = RunLength(pixels + pos, left < maxRun ? left : maxRun, value);
        ar.WriteRun(value, std::uint32_t(count));
        pos += count;
    }
}

bool ReadRuns(CArchive& ar, std::uint8_t* pixels, std::size_t size) {
    std::size_t pos = 0;
    while (pos < size) {
        std::uint8_t value;
        std::uint32_t count;
        if (!ar.ReadRun(value, count) || count > size - pos) {
            return false;
        }
        std::memset(pixels + pos, value, count);
        pos += count;
    }
    return true;
}
