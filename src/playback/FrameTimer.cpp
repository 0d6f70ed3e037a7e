/*
 * Waits until pass times the period in milliseconds has passed since construction, sleeping while
 * more than kSpinMs remain, then polling the clock.
 */
#include "FrameTimer.h"

FrameTimer::FrameTimer(Clock& clock, std::uint32_t periodMs)
    : m_clock(clock), m_period(periodMs), m_start(clock.Now()) {}

std::uint32_t FrameTimer::WaitFor(std::uint32_t pass) {
    // Due times count from construction, not the last wait, so a late frame does not push back the
    // ones after it; for example, period 40 and pass 3 give 120.
    const std::uint32_t due = pass * m_period;
    for (;;) {
        // Unsigned subtraction keeps this right across the clock's 32-bit wrap.
        const std::uint32_t elapsed = m_clock.Now() - m_start;
        if (elapsed >= due) {
            return elapsed;
        }
        const std::uint32_t left = due - elapsed;
        // Within kSpinMs of due it polls instead of sleeping, since Sleep may wake late.
        if (left > kSpinMs) {
            m_clock.Sleep(left - kSpinMs);
        }
    }
}
