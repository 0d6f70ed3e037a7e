#pragma once

#include "QtWaveOut.h"
#include "WaveMapper.h"

#include <cstddef>

// The sound server's default output, through Qt Multimedia.
class QtWaveMapper : public WaveMapper {
public:
    // `aheadBytes` is handed to every device opened.
    explicit QtWaveMapper(std::size_t aheadBytes = QtWaveOut::kAheadBytes) : m_aheadBytes(aheadBytes) {}

    bool Query(const PcmWaveFormat& format) override;
    std::unique_ptr<WaveOut> Open(const PcmWaveFormat& format) override;

private:
    std::size_t m_aheadBytes;
};
