#pragma once

#include "Clock.h"

// The system's monotonic clock in milliseconds.
class SteadyClock : public Clock {
public:
    std::uint32_t Now() override;
    void Sleep(std::uint32_t ms) override;
};
