#include "SteadyClock.h"

#include <chrono>
#include <thread>

std::uint32_t SteadyClock::Now() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Only the low 32 bits are kept, as a millisecond counter does.
    return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void SteadyClock::Sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
