#pragma once

#include <cstdint>

// Numbers stored least significant byte first: the animation file, RIFF chunk headers and the wave
// format record. The reads take bytes of either signedness, so a four-character code can be read from
// its text.
template <typename Byte> constexpr std::uint16_t ReadLe16(const Byte* p) {
    static_assert(sizeof(Byte) == 1);
    return std::uint16_t(std::uint8_t(p[0]) | std::uint8_t(p[1]) << 8);
}

template <typename Byte> constexpr std::uint32_t ReadLe32(const Byte* p) {
    static_assert(sizeof(Byte) == 1);
    return std::uint32_t(std::uint8_t(p[0])) | std::uint32_t(std::uint8_t(p[1])) << 8 |
           std::uint32_t(std::uint8_t(p[2])) << 16 | std::uint32_t(std::uint8_t(p[3])) << 24;
}

constexpr void WriteLe32(std::uint8_t* p, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        p[k] = std::uint8_t(value >> (8 * k));
    }
}
