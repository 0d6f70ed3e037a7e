#pragma once

#include "framework/MemoryGauge.h"

#include <cstdint>

// Test double with a fixed amount of memory.
class FixedMemoryGauge : public CMemoryGauge {
public:
    explicit FixedMemoryGauge(std::uint64_t bytes) : m_bytes(bytes) {}
    bool CanAllocate(std::uint64_t bytes) const override { return bytes <= m_bytes; }

private:
    std::uint64_t m_bytes;
};
