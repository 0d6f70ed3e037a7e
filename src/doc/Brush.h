#pragma once

#include "framework/SerializeStatus.h"

#include <cstdint>
#include <memory>

class CArchive;

// One round brush of the palette: its size, the hardness it was set with, the diameter of its solid core,
// and its mask (size x size bytes, 0 full ink, 255 none). The hardness is kept as set, not read back
// from the core, so saving and opening never change a brush.
class Brush {
public:
    Brush() = default;
    Brush(int size, int hardness) { Set(size, hardness); }

    // Stores size, hardness and core (size x hardness / 100) and rebuilds the mask. Returns 1.
    int Set(int size, int hardness);

    int GetSize() const { return size; }
    int GetHardness() const { return hardness; }
    int GetCore() const { return core; }
    const std::uint8_t* GetMask() const { return mask.get(); }

    // Writes or reads the brush record (size, hardness); reading ends with Set.
    SerializeStatus Serialize(CArchive& ar);

private:
    int core = 0;
    int size = 0;
    int hardness = 0;
    std::unique_ptr<std::uint8_t[]> mask;
};
