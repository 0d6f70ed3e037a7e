// Audio Load of a sound track: the bytes are written to a .wav file that SoundTrack::Load reads as the
// Audio menu does: an 8-bit mono WAV file through its RIFF form, "fmt " record and "data" chunk, any
// other file through FFmpeg's decoders. A track that loads is then played in spans, on a device that
// reads every sample it is handed, as a real one would.

#include "FuzzSupport.h"

#include "framework/MemoryGauge.h"
#include "playback/SoundTrack.h"
#include "playback/WaveMapper.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Reads the span it plays when it is written, reset or closed while playing, so a span reaching past
// the samples shows.
class ReadingWaveOut : public WaveOut {
public:
    ~ReadingWaveOut() override { ReadSpan(); }
    bool Prepare(const WaveHeader&) override { return true; }
    void Unprepare(const WaveHeader&) override {}
    bool Write(const WaveHeader& header) override {
        ReadSpan();
        m_playing = header;
        ReadSpan();
        return true;
    }
    void Reset() override {
        ReadSpan();
        m_playing = WaveHeader{};
    }

private:
    void ReadSpan() const {
        volatile unsigned sum = 0;
        for (std::uint32_t i = 0; m_playing.data != nullptr && i < m_playing.length; ++i) {
            sum = sum + m_playing.data[i];
        }
    }
    WaveHeader m_playing;
};

class PlayingMapper : public WaveMapper {
public:
    bool Query(const PcmWaveFormat& format) override {
        return format.IsEightBitMonoPcm() || (format.bitsPerSample == 16 && format.channels <= 2);
    }
    std::unique_ptr<WaveOut> Open(const PcmWaveFormat&) override {
        return std::make_unique<ReadingWaveOut>();
    }
};

// A decoded track may be far longer than its file: a quarter of the run's memory limit is all there is.
class QuarterGauge : public CMemoryGauge {
public:
    bool CanAllocate(std::uint64_t bytes) const override { return bytes <= 512u * 1024 * 1024; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::ScratchFolder() + "/track.wav";
    fuzz::WriteWhole(path, data, size);

    fuzz::SilentPrompt prompt;
    PlayingMapper mapper;
    QuarterGauge memory;
    SoundTrack track;
    if (!track.Load(path, &mapper, prompt, memory)) {
        if (track.Loaded() || track.Samples() != nullptr) {
            std::fprintf(stderr, "a failed Audio Load left a track\n");
            std::abort();
        }
        return 0;
    }
    const SoundPcm pcm = track.Pcm();
    if (track.SampleBytes() <= 0 || track.FormatBytes() < PcmWaveFormat::kRecordBytes || !pcm.IsLoadable() ||
        std::size_t(track.SampleBytes()) != pcm.Frames()) {
        std::fprintf(stderr, "Audio Load took a track without samples, format record or level\n");
        std::abort();
    }
    // Spans at the start, in the middle and past the end, at a slow and a fast frame rate.
    const int frames = 1 + track.SampleBytes() / 100;
    const int pastEnd = frames < 1000000 ? frames * 1000 : 1000000000;
    for (const int rate : {1, 25, 1000}) {
        track.PlaySoundSpan(0, 1, rate, prompt);
        track.PlaySoundSpan(frames / 2, frames, rate, prompt);
        track.PlaySoundSpan(pastEnd, 1, rate, prompt);
    }
    track.Stop();
    return 0;
}
