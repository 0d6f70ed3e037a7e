#pragma once

#include <cstdint>

// The sample block handed to the wave output device; one serves all sound output.
struct WaveHeader {
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
};

// One open wave output device. A written span plays by itself until it ends or the device is reset;
// the device may read the span's samples until then, so their block must outlive the span. Closing
// (destroying) the device stops it.
class WaveOut {
public:
    virtual ~WaveOut() = default;
    // Readies a header for writing; false when the device cannot take it.
    virtual bool Prepare(const WaveHeader& header) = 0;
    // Releases a prepared header; a header that was never prepared is left as it is.
    virtual void Unprepare(const WaveHeader& header) = 0;
    // Starts playing the prepared header's span and returns at once; false when it cannot be played.
    virtual bool Write(const WaveHeader& header) = 0;
    // Stops at once whatever is playing; afterwards the device no longer reads any span.
    virtual void Reset() = 0;
};
