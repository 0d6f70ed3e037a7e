#pragma once

#include "PcmWaveFormat.h"
#include "WaveOut.h"

#include <memory>

// The system's wave output: says whether a format can be played and opens devices for it.
class WaveMapper {
public:
    virtual ~WaveMapper() = default;
    // Asks whether some device can play the format, without opening one.
    virtual bool Query(const PcmWaveFormat& format) = 0;
    // Opens a device for the format; null when none can be opened.
    virtual std::unique_ptr<WaveOut> Open(const PcmWaveFormat& format) = 0;
};
