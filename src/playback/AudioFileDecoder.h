#pragma once

#include "PcmWaveFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CMemoryGauge;

// Decodes a whole audio file of any kind FFmpeg reads (WAV of any PCM or float format, MP3, FLAC, Ogg
// Vorbis, Opus, AAC in M4A or ADTS, ...) into 16-bit signed samples, interleaved, at the file's own rate:
// mono stays mono, stereo stays stereo, more channels are mixed down to stereo.
//
// Strict about damage: a file that FFmpeg cannot read, whose audio it reports as broken anywhere, or that
// holds clearly less sound than its header declares (cut short) is corrupt, not played with a gap.
class AudioFileDecoder {
public:
    enum class Result { Loaded, CannotOpen, Corrupt, Empty, NoDevice, NoMemory };

    // `canPlay` is asked about the 16-bit format once it is known, before the samples are decoded; every
    // block taken for the samples is first asked of `memory`. A track of more than INT_MAX bytes does not
    // fit either.
    Result Read(const std::string& path, const CMemoryGauge& memory,
                const std::function<bool(const PcmWaveFormat&)>& canPlay);

    // The format of the decoded samples: PCM, 16 bits, 1 or 2 channels, the file's rate.
    const PcmWaveFormat& Format() const { return m_format; }
    std::unique_ptr<std::uint8_t[]> TakeSamples() { return std::move(m_samples); }
    // Whole sample frames only: a multiple of Format().blockAlign.
    std::size_t SampleBytes() const { return m_sampleBytes; }

    // The largest track taken, in bytes.
    static constexpr std::size_t kMaxBytes = 0x7FFFFFFC;

private:
    PcmWaveFormat m_format;
    std::unique_ptr<std::uint8_t[]> m_samples;
    std::size_t m_sampleBytes = 0;
};
