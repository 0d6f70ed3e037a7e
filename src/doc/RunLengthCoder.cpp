#include "RunLengthCoder.h"

#include "framework/CArchive.h"
#include "framework/LittleEndian.h"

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

// One run record: the value and its 32-bit count.
constexpr std::size_t kRunRecordBytes = 5;

// Sets `count` bytes at `out` to `value`; `room` (at least `count`) bytes may be written, those past the
// run to be overwritten by the runs after it. Line drawings are mostly short runs between long ones, and
// two word stores cost less than a call to memset.
inline void FillRun(std::uint8_t* out, std::size_t room, std::uint8_t value, std::size_t count) {
    if (count <= 16 && room >= 16) {
        const std::uint64_t pattern = 0x0101010101010101ull * value;
        std::memcpy(out, &pattern, 8);
        std::memcpy(out + 8, &pattern, 8);
    } else {
        std::memset(out, value, count);
    }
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
        // Whole records straight from the archive's buffer; one through ReadRun where a record is cut by
        // the buffer's end, which also refills it.
        const std::uint8_t* data = nullptr;
        const std::size_t buffered = ar.Buffered(data);
        std::size_t used = 0;
        while (buffered - used >= kRunRecordBytes && pos < size) {
            const std::uint8_t value = data[used];
            const std::uint32_t count = ReadLe32(data + used + 1);
            used += kRunRecordBytes;
            if (count > size - pos) {
                ar.Take(used);
                return false;
            }
            FillRun(pixels + pos, size - pos, value, count);
            pos += count;
        }
        ar.Take(used);
        if (pos < size) {
            std::uint8_t value;
            std::uint32_t count;
            if (!ar.ReadRun(value, count) || count > size - pos) {
                return false;
            }
            FillRun(pixels + pos, size - pos, value, count);
            pos += count;
        }
    }
    return true;
}
