#pragma once

#include "framework/SerializeStatus.h"

#include <cstdint>
#include <memory>

class CArchive;

// One round brush of the palette: its size, the diameter of its solid core, and its mask
// (size x size bytes, 0 full ink, 255 none).
class Brush {
public:
    Brush() = default;
    Brush(int size, int hardness) { Set(size, hardness); }

    // Stores size and core (size x hardness / 100) and rebuilds the mask. Returns 1.
    int Set(int size, int hardness);

    int GetSize() const { return size; }
    // core x 100 / size: can read back lower than the hardness that was set.
    int GetHardness() const { return size > 0 ? core * 100 / size : 0; }
    int GetCore() const { return core; }
    const std::uint8_t* GetMask() const { return mask.get(); }

    // Writes or reads the brush record (size, hardness); reading ends with Set.
    SerializeStatus Serialize(CArchive& ar);

private:
    int core = 0;
    int size = 0;
    std::unique_ptr<std::uint8_t[]> mask;
};
