// Measures playback: how late frames start at 25 and 100 frames per second (250 frames of 1028 x 768,
// offscreen, the real clock, the real canvas repaint and event handling between frames), the processor
// time a run takes, and the time from PlaySoundSpan to the span's first sample on the sound server's
// monitor (needs a server whose default sink is 8-bit mono at 8000 Hz, as scripts/test starts).
//   tamblin_bench_playback [--no-sound]
#include "canvas/COrvaneView.h"
#include "doc/CNewAnimationDlg.h"
#include "doc/COrvaneDoc.h"
#include "support/DocFields.h"
#include "playback/Clock.h"
#include "playback/QtEventPump.h"
#include "playback/QtWaveMapper.h"
#include "playback/SoundTrack.h"
#include "support/ScriptedDialogRunner.h"
#include "support/ScriptedFileChooser.h"
#include "NoMainFrame.h"

#include <QApplication>
#include <QMediaDevices>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The system clock as playback reads it, noting each reading; `sleeps` false makes the wait a pure busy
// wait, for comparison.
class WatchedClock : public Clock {
public:
    explicit WatchedClock(bool sleeps) : m_sleeps(sleeps) {}
    std::uint32_t Now() override {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        last = std::uint64_t(ms);
        if (!started) {
            started = true;
            first = last;
        }
        return std::uint32_t(ms);
    }
    void Sleep(std::uint32_t ms) override {
        if (m_sleeps) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
    }
    bool started = false;
    std::uint64_t first = 0; // the run's start, in full milliseconds of the steady clock
    std::uint64_t last = 0;  // the reading that ended the latest wait

private:
    bool m_sleeps;
};

// Notes when each frame starts: the first update of the pass, before the canvas.
class FrameStarts : public CView {
public:
    explicit FrameStarts(WatchedClock& clock) : m_clock(clock) {}
    void OnUpdate(int hint) override {
        if (hint == HINT_CANVAS) {
            starts.push_back({std::chrono::steady_clock::now(), m_clock.last});
        }
    }
    struct Start {
        SteadyTime at;
        std::uint64_t reading;
    };
    std::vector<Start> starts;

private:
    WatchedClock& m_clock;
};

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

void MeasureLateness(int frameRate, bool sleeps) {
    ScriptedDialogRunner runner;
    runner.Then<CNewAnimationDlg>([](CNewAnimationDlg& dlg) {
        dlg.m_nXDim = 1024;
        dlg.m_nYDim = 768;
    });
    COrvaneDoc doc;
    doc.SetServices(doc.Prompt(), runner, doc.Memory());
    WatchedClock clock(sleeps);
    QtEventPump events;
    ScriptedFileChooser files;
    QtWaveMapper waveOut;
    doc.SetPlaybackServices(files, waveOut, clock, events);
    FrameStarts frameStarts(clock);
    doc.AddView(&frameStarts); // before the canvas: the frame starts when the canvas is told
    NoMainFrame frame;
    auto canvas = std::make_unique<COrvaneView>(doc, frame);
    canvas->resize(1100, 840);
    canvas->show();
    doc.OnNewDocument();
    while (doc.FrameCount() < 250) {
        doc.OnAddFrame();
    }
    for (int i = 0; i < doc.FrameCount(); ++i) {
        DocFields(doc).m_frames[i].Stroke(doc.GetBrush(6), 100 + 3 * i, 100, 900, 700 - 2 * i, 0, 255);
    }
    DocFields(doc).m_nCurFrame = 0;
    canvas->grab();
    QApplication::processEvents();
    doc.UpdateAllViews(HINT_CANVAS); // the canvas's first-time set-up, out of the measurement
    QApplication::processEvents();
    frameStarts.starts.clear();
    DocFields(doc).m_nFrameRate = frameRate; // after the set-up, which resets it

    const auto wallBefore = std::chrono::steady_clock::now();
    const double cpuBefore = ProcessorSeconds();
    doc.OnPlay();
    const double cpu = ProcessorSeconds() - cpuBefore;
    const double wall = Ms(std::chrono::steady_clock::now() - wallBefore) / 1000.0;

    // The schedule as the run kept it: pass i due i periods after the start; with Show Every Frame
    // off a late frame moves the next pass to the whole periods elapsed.
    const std::uint64_t period = 1000 / std::uint64_t(frameRate);
    const auto epoch = std::chrono::steady_clock::time_point{};
    std::vector<double> late;
    std::uint64_t pass = 0;
    for (const FrameStarts::Start& s : frameStarts.starts) {
        const double due = double(clock.first + pass * period);
        late.push_back(Ms(s.at - epoch) - due);
        pass = (s.reading - clock.first) / period + 1;
    }
    std::printf("%3d fps, %-10s %3zu frames shown: lateness median %.3f ms, p99 %.3f ms, max %.3f ms; "
                "run %.2f s, processor %.0f%% of one core\n",
                frameRate, sleeps ? "sleep+spin" : "busy wait", late.size(), Percentile(late, 0.5),
                Percentile(late, 0.99), *std::max_element(late.begin(), late.end()), wall,
                100.0 * cpu / wall);
    doc.RemoveView(&frameStarts);
}

// parec on the default sink's monitor, read as it arrives by a thread that notes when each piece came.
class TimedRecording {
public:
    struct Piece {
        SteadyTime at;
        std::size_t end; // bytes recorded up to and including this piece
    };

    TimedRecording() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const char* argv[] = {
            "parec", "--device=@DEFAULT_MONITOR@", "--format=u8", "--channels=1", "--rate=8000",
            "--raw", "--latency-msec=2",           nullptr};
        if (posix_spawnp(&m_pid, "parec", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_fd = fds[0];
        m_reader = std::thread([this] {
            char buffer[4096];
            for (;;) {
                const ssize_t n = read(m_fd, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                const auto now = std::chrono::steady_clock::now();
                std::lock_guard<std::mutex> lock(m_mutex);
                m_data.insert(m_data.end(), buffer, buffer + n);
                m_pieces.push_back({now, m_data.size()});
            }
        });
    }
    ~TimedRecording() { Stop(); }

    std::size_t Size() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_data.size();
    }
    void Stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_reader.joinable()) {
            m_reader.join();
        }
        if (m_fd >= 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    // When the piece holding sample `index` arrived.
    SteadyTime ArrivedAt(std::size_t index) const {
        for (const Piece& p : m_pieces) {
            if (index < p.end) {
                return p.at;
            }
        }
        return {};
    }
    // How many samples had arrived by `time`.
    std::size_t ArrivedBy(SteadyTime time) const {
        std::size_t count = 0;
        for (const Piece& p : m_pieces) {
            if (p.at <= time) {
                count = p.end;
            }
        }
        return count;
    }
    const std::vector<std::uint8_t>& Data() const { return m_data; }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::vector<std::uint8_t> m_data;
    std::vector<Piece> m_pieces;
};

void MeasureSoundLatency() {
    if (QMediaDevices::audioOutputs().isEmpty()) {
        std::printf("sound latency: no sound server\n");
        return;
    }
    // Samples that are never 128 (silence) and never repeat within a frame's span.
    std::vector<std::uint8_t> samples(8000 * 4);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::uint8_t v = std::uint8_t((i * 97 + i / 255 * 13 + 31) % 255);
        samples[i] = v >= 128 ? std::uint8_t(v + 1) : v;
    }
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tamblin-bench-latency.wav";
    {
        std::ofstream out(path, std::ios::binary);
        const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        u32(std::uint32_t(4 + 24 + 8 + samples.size()));
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        u32(8000);
        u16(1);
        u16(8);
        out.write("data", 4);
        u32(std::uint32_t(samples.size()));
        out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size()));
    }
    COrvaneDoc doc;
    ScriptedFileChooser files;
    QtWaveMapper waveOut;
    WatchedClock clock(true);
    QtEventPump events;
    doc.SetPlaybackServices(files, waveOut, clock, events);
    files.Then(path.string());
    doc.OnAudioLoad();
    std::filesystem::remove(path);
    if (!doc.Sound().Loaded()) {
        std::printf("sound latency: the track did not load\n");
        return;
    }
    std::vector<double> arrivals;  // until the piece holding the first sample reached the recorder
    std::vector<double> positions; // samples recorded after those that had arrived at the call, in ms
    std::vector<double> calls;
    for (int k = 0; k < 20; ++k) {
        TimedRecording recording;
        for (int tries = 0; tries < 200 && recording.Size() < 800; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const int frame = 2 + 4 * k % 90; // 25 fps: 320 samples a frame
        const auto before = std::chrono::steady_clock::now();
        doc.PlaySoundSpan(frame, 2);
        calls.push_back(Ms(std::chrono::steady_clock::now() - before));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        recording.Stop();
        const std::uint8_t* span = samples.data() + frame * 320;
        const auto& data = recording.Data();
        const auto found = std::search(data.begin(), data.end(), span, span + 64);
        if (found == data.end()) {
            std::printf("sound latency: span %d not found in the recording\n", frame);
            continue;
        }
        const std::size_t index = std::size_t(found - data.begin());
        arrivals.push_back(Ms(recording.ArrivedAt(index) - before));
        positions.push_back((double(index) - double(recording.ArrivedBy(before))) / 8.0); // 8 samples a ms
    }
    if (!arrivals.empty()) {
        std::printf("sound latency, PlaySoundSpan to the span's first sample on the monitor (%zu spans): "
                    "received by the recorder after median %.1f ms, max %.1f ms; in the recording's own time "
                    "median %.1f ms, max %.1f ms; the call itself takes median %.2f ms\n",
                    arrivals.size(), Percentile(arrivals, 0.5),
                    *std::max_element(arrivals.begin(), arrivals.end()), Percentile(positions, 0.5),
                    *std::max_element(positions.begin(), positions.end()), Percentile(calls, 0.5));
    }
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const bool sound = !(argc > 1 && std::strcmp(argv[1], "--no-sound") == 0);
    for (int rate : {25, 100}) {
        MeasureLateness(rate, true);
        MeasureLateness(rate, false);
    }
    if (sound) {
        MeasureSoundLatency();
    }
    return 0;
}
