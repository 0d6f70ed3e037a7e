/*
 * Describes the loaded track's PCM as a SoundSamples record that points at its data. 8-bit data
 * maps to U8 and any other depth to S16. An unloaded track, an empty track, or a rate outside
 * 1..1000000 gives an empty record.
 */
#include "SoundSamples.h"

#include "playback/SoundTrack.h"

SoundSamples SoundSamplesOf(const SoundTrack& track) {
    SoundSamples samples;
    const SoundPcm pcm = track.Pcm();
    if (!track.Loaded() || !pcm.IsLoadable() || pcm.Frames() == 0 || pcm.rate <= 0 || pcm.rate > 1000000) {
        return samples;
    }
    samples.format = pcm.bits == 8 ? SoundSamples::Format::U8 : SoundSamples::Format::S16;
    samples.channels = pcm.channels;
    samples.rate = pcm.rate;
    samples.data = pcm.data;
    samples.count = std::int64_t(pcm.Frames());
    return samples;
}
