/*
 * Builds a round brush's mask from its size and hardness, and writes or reads the two-integer
 * brush record; reading goes through Set, so the mask always matches the stored values.
 */
#include "Brush.h"

#include "framework/CArchive.h"

#include <cmath>
#include <new>

int Brush::Set(int newSize, int newHardness) {
    size = newSize;
    hardness = newHardness;
    // The 64-bit product keeps large values from overflowing; size 25 and hardness 20 give core 5.
    core = int(std::int64_t(newSize) * newHardness / 100);
    mask.reset();
    // A size of zero or less leaves the mask null.
    if (size <= 0) {
        return 1;
    }
    // Without memory for a mask the brush keeps none and paints nothing.
    mask.reset(new (std::nothrow) std::uint8_t[std::size_t(size) * std::size_t(size)]);
    if (!mask) {
        return 1;
    }
    const double rc = core * 0.5;
    const double r = size * 0.5;
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            const double d = std::sqrt((i - r) * (i - r) + (j - r) * (j - r));
            std::uint8_t value = 255;
            if (d < rc) {
                value = 0;
            } else if (d < r) {
                // Size 10, hardness 50: r is 5 and rc is 2.5, so d = 3.75 gives 255 - int(127.5) =
                // 128.
                value = std::uint8_t(255 - int(255 * (r - d) / (r - rc)));
            }
            mask[std::size_t(i) * std::size_t(size) + std::size_t(j)] = value;
        }
    }
    return 1;
}

SerializeStatus Brush::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(GetSize());
        ar.WriteInt32(GetHardness());
        return SerializeStatus::Done;
    }
    std::int32_t newSize = 0;
    std::int32_t newHardness = 0;
    if (!ar.ReadInt32(newSize) || !ar.ReadInt32(newHardness)) {
        return SerializeStatus::BadFormat;
    }
    // Values read here are not range-checked before Set.
    Set(newSize, newHardness);
    return SerializeStatus::Done;
}
