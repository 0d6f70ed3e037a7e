/*
 * Asks the system how much memory is free, so that whole-animation allocations can be refused
 * before they are made.
 */
#include "MemoryGauge.h"

#include <cstdio>
#include <unistd.h>

std::uint64_t SystemMemoryGauge::Available() {
    if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kib = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f) != nullptr) {
            found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
        }
        std::fclose(f);
        if (found) {
            return std::uint64_t(kib) * 1024;
        }
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // Physical memory is only a ceiling; this is 0 when sysconf fails, and then only a request of
    // 0 bytes passes.
    return pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) : 0;
}

bool SystemMemoryGauge::CanAllocate(std::uint64_t bytes) const { return bytes <= Available(); }
