#pragma once

#include "playback/Clock.h"

#include <cstdint>

// Test double of the millisecond clock: time moves only when the code sleeps, a little on every reading
// (so a wait that only reads the clock still ends), and when the test moves it on.
class FakeClock : public Clock {
public:
    explicit FakeClock(std::uint32_t startMs = 1000, std::uint32_t readCostUs = 100)
        : m_startMs(startMs), m_readCostUs(readCostUs) {}

    std::uint32_t Now() override {
        const std::uint32_t now = Peek();
        m_us += m_readCostUs;
        ++m_reads;
        return now;
    }
    void Sleep(std::uint32_t ms) override {
        m_us += std::uint64_t(ms) * 1000;
        m_sleptMs += ms;
    }

    // The time without reading the clock.
    std::uint32_t Peek() const { return std::uint32_t(m_startMs + m_us / 1000); }
    void Advance(std::uint32_t ms) { m_us += std::uint64_t(ms) * 1000; }
    int Reads() const { return m_reads; }
    std::uint64_t SleptMs() const { return m_sleptMs; }

private:
    std::uint32_t m_startMs;
    std::uint32_t m_readCostUs;
    std::uint64_t m_us = 0;
    int m_reads = 0;
    std::uint64_t m_sleptMs = 0;
};
