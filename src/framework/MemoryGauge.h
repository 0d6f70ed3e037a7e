#pragma once

#include <cstdint>

// Tells whether a number of bytes can still be allocated without driving the machine out of memory.
// Allocations of whole animations are checked against it first, since on an overcommitting system a
// large allocation can succeed and only fail when its pages are first touched.
class CMemoryGauge {
public:
    virtual ~CMemoryGauge() = default;
    virtual bool CanAllocate(std::uint64_t bytes) const = 0;
};

// Compares with the memory the system reports as available.
class SystemMemoryGauge : public CMemoryGauge {
public:
    bool CanAllocate(std::uint64_t bytes) const override;
    // Bytes available now: MemAvailable of /proc/meminfo, or physical memory where that is unreadable.
    static std::uint64_t Available();
};
