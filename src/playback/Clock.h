#pragma once

#include <cstdint>

// The millisecond clock playback is timed by. It counts in 32 bits and wraps, so callers subtract
// readings as unsigned numbers.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t Now() = 0;
    // Gives the processor away for about `ms` milliseconds; it may wake a little late.
    virtual void Sleep(std::uint32_t ms) = 0;
};
