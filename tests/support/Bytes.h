#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// Builds file contents by hand: 32-bit little-endian integers and single bytes.
class Bytes {
public:
    Bytes& I32(std::initializer_list<std::int64_t> values) {
        for (std::int64_t v : values) {
            for (int k = 0; k < 4; ++k) {
                m_bytes.push_back(std::uint8_t(std::uint64_t(v) >> (8 * k)));
            }
        }
        return *this;
    }
    Bytes& Run(std::uint8_t value, std::uint32_t count) {
        m_bytes.push_back(value);
        return I32({count});
    }
    // The ten default brushes as saved: each with the hardness it was set with.
    Bytes& DefaultBrushes() { return I32({2, 20, 3, 20, 4, 20, 5, 20, 6, 20, 5, 0, 10, 0, 15, 0, 20, 0, 25, 0}); }
    // The same brushes as a writer that stores the hardness read back from the core writes them.
    Bytes& ReadBackBrushes() { return I32({2, 0, 3, 0, 4, 0, 5, 20, 6, 16, 5, 0, 10, 0, 15, 0, 20, 0, 25, 0}); }
    const std::vector<std::uint8_t>& Get() const { return m_bytes; }
    operator const std::vector<std::uint8_t>&() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The file of a new 250 x 250 animation: 125 bytes.
inline std::vector<std::uint8_t> NewAnimationFile() {
    return Bytes().I32({1, 0, 0, 252, 250, 0, 0, 9}).I32({252, 250}).Run(0xFF, 63000).DefaultBrushes().Get();
}
