#pragma once

#include "PcmWaveFormat.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CMemoryGauge;

// Reads a sound track from a WAV file, checking it step by step in the order the user is told of the
// first failure: the file, the RIFF "WAVE" form, its "fmt " record, the kind of sound, whether it can
// be played, and the "data" chunk. A record or chunk that the file does not hold whole is corrupt;
// nothing is allocated for it.
class WaveFileReader {
public:
    enum class Result { Loaded, CannotOpen, NotWave, Corrupt, Unsupported, NoDevice, Empty, NoMemory };

    // `canPlay` is asked about the format once it is known to be 8-bit mono PCM, before the samples
    // are read; the block for the samples is first asked of `memory`.
    Result Read(const std::string& path, const std::function<bool(const PcmWaveFormat&)>& canPlay,
                const CMemoryGauge& memory);

    const PcmWaveFormat& Format() const { return m_format; }
    // The "fmt " chunk exactly as the file holds it, and its size.
    std::unique_ptr<std::uint8_t[]> TakeFormatBlock() { return std::move(m_formatBlock); }
    std::uint32_t FormatBytes() const { return m_formatBytes; }
    // The samples of the "data" chunk, and how many there are.
    std::unique_ptr<std::uint8_t[]> TakeSamples() { return std::move(m_samples); }
    int SampleBytes() const { return m_sampleBytes; }

private:
    PcmWaveFormat m_format;
    std::unique_ptr<std::uint8_t[]> m_formatBlock;
    std::uint32_t m_formatBytes = 0;
    std::unique_ptr<std::uint8_t[]> m_samples;
    int m_sampleBytes = 0;
};
