#pragma once

#include "support/DocFixture.h"
#include "support/FakeClock.h"
#include "support/FakeWaveOut.h"
#include "support/ScriptedEventPump.h"
#include "support/ScriptedFileChooser.h"
#include "support/WaveBytes.h"

#include <string>
#include <vector>

// A document with fake sound devices, a fake clock, a scripted pump between frames and a recorded
// status bar.
class PlaybackFixture : public DocFixture {
protected:
    PlaybackFixture() {
        doc.SetPlaybackServices(files, waveOut, clock, events);
        doc.SetStatusTextHandler([this](const char* text) { status.emplace_back(text); });
    }

    // Writes `bytes` to a file of that name and runs Audio Load on it.
    void LoadFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = dir.Path(name);
        WriteBytes(path, bytes);
        files.Then(path);
        doc.OnAudioLoad();
    }
    // Loads an 8-bit mono track of distinct samples; true when it loaded.
    bool LoadTrack(std::uint32_t rate, std::size_t count) {
        track = DistinctSamples(count);
        LoadFile("track.wav", EightBitMonoWav(rate, track));
        return doc.Sound().Loaded() != 0;
    }
    // Offset and length of each span written, relative to the loaded samples.
    std::vector<std::pair<long, long>> Spans() const {
        std::vector<std::pair<long, long>> spans;
        for (const WaveLog::Span& s : waveOut.log->spans) {
            spans.emplace_back(long(s.data - doc.Sound().Samples()), long(s.length));
        }
        return spans;
    }

    ScriptedFileChooser files;
    FakeWaveMapper waveOut;
    FakeClock clock;
    ScriptedEventPump events;
    std::vector<std::string> status;
    std::vector<std::uint8_t> track;
};
