#pragma once

#include "playback/WaveMapper.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the fake devices were asked to do, in order, with the spans they were given.
struct WaveLog {
    struct Span {
        const std::uint8_t* data;
        std::uint32_t length;
    };
    std::vector<std::string> calls;
    std::vector<Span> spans;
    int devicesOpen = 0;
    bool failPrepare = false;
    bool failWrite = false;
};

// Test double of a wave device. Like a real one it may read a span's samples until it is reset, so it
// reads them when it is reset, handed a new span or closed while still playing: the sanitizer build
// then catches a block freed under a playing device. The log outlives the devices that write to it.
class FakeWaveOut : public WaveOut {
public:
    explicit FakeWaveOut(std::shared_ptr<WaveLog> log) : m_logOwner(std::move(log)), m_log(*m_logOwner) {
        ++m_log.devicesOpen;
    }
    ~FakeWaveOut() override {
        if (m_playing != nullptr) {
            m_log.calls.push_back("close while playing");
            ReadSpan();
        }
        m_log.calls.push_back("close");
        --m_log.devicesOpen;
    }
    bool Prepare(const WaveHeader&) override {
        m_log.calls.push_back("prepare");
        return !m_log.failPrepare;
    }
    void Unprepare(const WaveHeader&) override { m_log.calls.push_back("unprepare"); }
    bool Write(const WaveHeader& header) override {
        m_log.calls.push_back("write");
        ReadSpan();
        if (m_log.failWrite) {
            return false;
        }
        m_log.spans.push_back({header.data, header.length});
        m_playing = header.data;
        m_length = header.length;
        return true;
    }
    void Reset() override {
        m_log.calls.push_back("reset");
        ReadSpan(); // up to the moment it stops
        m_playing = nullptr;
    }

private:
    void ReadSpan() {
        volatile unsigned sum = 0;
        for (std::uint32_t i = 0; m_playing != nullptr && i < m_length; ++i) {
            sum = sum + m_playing[i];
        }
    }
    std::shared_ptr<WaveLog> m_logOwner;
    WaveLog& m_log;
    const std::uint8_t* m_playing = nullptr;
    std::uint32_t m_length = 0;
};

// Test double of the system's wave output: answers and opens as the test says, logging each request.
class FakeWaveMapper : public WaveMapper {
public:
    bool Query(const PcmWaveFormat& format) override {
        log->calls.push_back("query");
        queried.push_back(format);
        return canPlay;
    }
    std::unique_ptr<WaveOut> Open(const PcmWaveFormat&) override {
        log->calls.push_back("open");
        return canOpen ? std::make_unique<FakeWaveOut>(log) : nullptr;
    }

    std::shared_ptr<WaveLog> log = std::make_shared<WaveLog>();
    std::vector<PcmWaveFormat> queried;
    bool canPlay = true;
    bool canOpen = true;
};
