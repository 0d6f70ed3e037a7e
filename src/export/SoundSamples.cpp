#include "SoundSamples.h"

#include "playback/PcmWaveFormat.h"
#include "playback/SoundTrack.h"

SoundSamples SoundSamplesOf(const SoundTrack& track) {
    SoundSamples samples;
    PcmWaveFormat format;
    if (!track.Loaded() || track.Samples() == nullptr || track.SampleBytes() <= 0 ||
        !PcmWaveFormat::Parse(track.FormatRecord(), track.FormatBytes(), format) ||
        format.formatTag != PcmWaveFormat::kPcmTag || (format.channels != 1 && format.channels != 2) ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16) || format.samplesPerSec == 0 ||
        format.samplesPerSec > 1000000) {
        return samples;
    }
    samples.format = format.bitsPerSample == 8 ? SoundSamples::Format::U8 : SoundSamples::Format::S16;
    samples.channels = format.channels;
    samples.rate = int(format.samplesPerSec);
    samples.data = track.Samples();
    // Whole sample frames only: a stray byte at the end is no sample.
    samples.count = track.SampleBytes() / (format.channels * (format.bitsPerSample / 8));
    return samples;
}
