#pragma once

#include <cstdint>

class SoundTrack;

// The sound track as the video writer takes it: interleaved PCM samples with their format. The writer
// reads the track through this record only; `SoundSamplesOf` is the one place that knows how the track
// keeps its samples.
struct SoundSamples {
    enum class Format {
        U8,  // unsigned 8-bit, silence at 128
        S16, // signed 16-bit in the machine's byte order
    };
    Format format = Format::U8;
    int channels = 0;           // 1 (mono) or 2 (stereo, left first)
    int rate = 0;               // samples per second, per channel
    const void* data = nullptr; // count x channels samples, interleaved
    std::int64_t count = 0;     // samples per channel

    bool Empty() const { return data == nullptr || count <= 0 || rate <= 0 || channels < 1 || channels > 2; }
    // The track's length in seconds.
    double Seconds() const { return Empty() ? 0.0 : double(count) / double(rate); }
};

// The samples of the loaded track, or empty ones when no track is loaded or its format is not one of
// the above. The record points into the track, which must stay loaded while it is used.
SoundSamples SoundSamplesOf(const SoundTrack& track);
