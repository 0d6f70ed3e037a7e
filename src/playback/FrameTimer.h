#pragma once

#include "Clock.h"

#include <cstdint>

// The schedule of one playback run: pass i is due i periods after the run began. Waiting sleeps until
// shortly before the due time and reads the clock only for the last moment, so a frame starts as close
// to its time as a pure busy wait would start it, without holding the processor for the whole period.
class FrameTimer {
public:
    // How long before the due time the wait stops sleeping; covers a sleep that wakes late.
    static constexpr std::uint32_t kSpinMs = 2;

    // The run begins now.
    FrameTimer(Clock& clock, std::uint32_t periodMs);

    // Waits until pass `pass` is due and returns the milliseconds elapsed since the run began, as read
    // when the wait ended (unsigned, correct across the clock's wrap).
    std::uint32_t WaitFor(std::uint32_t pass);
    std::uint32_t Start() const { return m_start; }

private:
    Clock& m_clock;
    std::uint32_t m_period;
    std::uint32_t m_start;
};
