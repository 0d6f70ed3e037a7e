// tamblin-cli: animation files from the command line, built on the logic library alone.
#include "doc/AnimationReader.h"
#include "doc/COrvaneDoc.h"
#include "export/AviCompressorList.h"
#include "export/CExportDriver.h"
#include "export/CExportSettingsDlg.h"
#include "export/ConsoleExportProgress.h"
#include "export/ExportFrames.h"
#include "framework/Messages.h"
#include "export/VideoWriter.h"
#include "framework/CArchive.h"
#include "framework/CDocument.h"
#include "framework/CFileChooser.h"
#include "framework/DataExchange.h"
#include "import/FrameImporter.h"
#include "doc/FixedSizeDialogs.h"
#include "framework/ConsolePrompt.h"
#include "framework/MemoryGauge.h"
#include "playback/EventPump.h"
#include "playback/SoundTrack.h"
#include "playback/SteadyClock.h"
#include "playback/WaveMapper.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each command's usage, shown by COMMAND --help on standard output and with a usage error on standard error.
#define TAMBLIN_INFO_USAGE \
    "  info FILE.anm   print the frame count, picture size, current frame and brushes of an animation\n"
#define TAMBLIN_EXPORT_USAGE                                                                                 \
    "  export FILE.anm --format vdw|gray|color|avi|png|mp4|webm|gif --folder DIR [--name NAME]\n"            \
    "                  [--start N] [--rate F] [--codec NAME] [--quality Q] [--keyframes K]\n"                \
    "                  [--sound TRACK]\n"                                                                \
    "                  write every frame as a picture sequence (DIR/NAME0001.tga, DIR/NAME0001.png, ...)\n"  \
    "                  or one video file (DIR/NAME.avi, .mp4, .webm, .gif) with the checks and messages\n"   \
    "                  of File > Export; the name defaults to the file's name up to its first dot, the\n"    \
    "                  start number to 1. --rate gives the videos' frames per second (1 to 100, default\n"   \
    "                  25). For avi, --codec takes an encoder of the codecs command; for avi, mp4 and\n"     \
    "                  webm, --quality takes 0 to 100 (default 75) and --keyframes a key frame every K\n"    \
    "                  frames (default 15); --sound loads the sound track as Audio Load does, for the\n"     \
    "                  avi, mp4 and webm files. Progress and messages go to standard error;\n"               \
    "                  the exit status is 0 only when every file was written. Ctrl+C stops the export\n"     \
    "                  after the frame being written, keeping the files written (a shorter video), with\n"   \
    "                  the exit status 130; a second Ctrl+C ends the tool at once\n"
#define TAMBLIN_CODECS_USAGE "  codecs          list the video encoders AVI export offers\n"
#define TAMBLIN_NEW_USAGE \
    "  new OUT.anm [--size WxH] [--rate F] [PICTURE|VIDEO ...]\n" \
    "                  make an animation of pictures (PNG, JPEG, Targa, BMP, TIFF, WebP) and videos, in\n" \
    "                  name order, as File > Import makes frames of them, and save it as the editor saves;\n" \
    "                  one blank frame without any. The size is the first picture's unless --size gives\n" \
    "                  one (1 to 10000 each way), widened as New widens it; --rate F (1 to 100, default\n" \
    "                  25) samples videos at F frames per second\n"
#define TAMBLIN_FORMATS_USAGE                                                                                \
    "  formats         list the export formats, their files and what each can carry\n"

constexpr const char* kUsage =
    "Usage: tamblin-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n" TAMBLIN_INFO_USAGE TAMBLIN_EXPORT_USAGE TAMBLIN_CODECS_USAGE TAMBLIN_FORMATS_USAGE
        TAMBLIN_NEW_USAGE
    "  --help          show this text (COMMAND --help shows one command's)\n"
    "  --version       show the version\n";
constexpr const char* kInfoUsage = "Usage: tamblin-cli info FILE.anm\n\n" TAMBLIN_INFO_USAGE;
constexpr const char* kExportUsage = "Usage: tamblin-cli export FILE.anm --format FORMAT --folder DIR [OPTIONS]\n"
                                     "\n" TAMBLIN_EXPORT_USAGE;
constexpr const char* kCodecsUsage = "Usage: tamblin-cli codecs\n\n" TAMBLIN_CODECS_USAGE;
constexpr const char* kNewUsage = "Usage: tamblin-cli new OUT.anm [--size WxH] [--rate F] [PICTURE|VIDEO ...]\n"
                                  "\n" TAMBLIN_NEW_USAGE;
constexpr const char* kFormatsUsage = "Usage: tamblin-cli formats\n\n" TAMBLIN_FORMATS_USAGE;

bool IsHelp(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

// Reads an animation file through the program's own open step, so a file the program refuses gives
// the same message here; one frame at a time, so memory does not grow with the frame count.
class AnimationInfo : public CDocument {
public:
    SerializeStatus Serialize(CArchive& ar) override {
        if (!ar.IsLoading()) {
            return SerializeStatus::BadFormat;
        }
        AnimationStream stream(ar);
        SerializeStatus status = stream.Start();
        while (status == SerializeStatus::Done && stream.FramesRead() < stream.Header().frameCount) {
            status = stream.ReadFrame();
        }
        m_header = stream.Header();
        return status == SerializeStatus::Done ? stream.ReadBrushes(m_brushes) : status;
    }
    const AnimationHeader& Header() const { return m_header; }
    const BrushRecord (&Brushes() const)[StagedAnimation::kBrushCount] { return m_brushes; }

private:
    AnimationHeader m_header;
    BrushRecord m_brushes[StagedAnimation::kBrushCount];
};

// The frames of an animation file for an export, read one at a time with Open's checks: a record that
// turns out bad stops the export there with Open's message, the files written staying. A reader thread
// reads ahead into a ring of a few buffers while the one handed out is written. Either side wakes the
// other only when it waits: the reader, once half the ring is free again; the writer, once its frame is
// read. Waking a thread costs more than writing a line drawing's frame to a file. A picture sequence's
// second writer (see AlternateFrameWriter) takes frames ahead of the first from the same ring.
class StreamedFrames : public ExportFrames {
public:
    ~StreamedFrames() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_changed.notify_all();
        if (m_reader.joinable()) {
            m_reader.join();
        }
        m_stream.reset();
        m_archive.reset();
        if (m_file != nullptr) {
            std::fclose(m_file);
        }
    }
    // Opens the file, reads its header and starts the reader; tells why not.
    bool Open(const std::string& path, CPrompt& prompt) {
        m_file = CDocument::OpenForReading(path);
        if (m_file == nullptr) {
            prompt.Message(msg::kFailedToOpenDocument);
            return false;
        }
        m_archive = std::make_unique<CArchive>(m_file, CArchive::Mode::Load);
        m_stream = std::make_unique<AnimationStream>(*m_archive);
        SerializeStatus status = m_stream->Start();
        if (status == SerializeStatus::Done) {
            const AnimationHeader& h = m_stream->Header();
            const std::size_t frameBytes = std::max<std::size_t>(1, PixelCount(h.width, h.height));
            m_ring.resize(std::clamp<std::size_t>(kRingBytes / frameBytes, 2, kMostBuffers));
            for (Frame& buffer : m_ring) {
                if (!buffer.Create(h.width, h.height)) {
                    status = SerializeStatus::OutOfMemory;
                }
            }
        }
        if (status != SerializeStatus::Done) {
            prompt.Message(CDocument::ReadFailureText(status));
            return false;
        }
        m_reader = std::thread([this] { ReadFrames(); });
        return true;
    }
    int Count() const override { return m_stream->Header().frameCount; }
    int Width() const override { return m_stream->Header().width; }
    int Height() const override { return m_stream->Header().height; }
    // Asking for frame `index` gives the buffer of frame index - 1 back to the reader.
    const Frame* At(int index) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_nAsked = index;
        if (m_bReaderWaiting && Free() >= m_ring.size() / 2) {
            m_changed.notify_all();
        }
        if (m_nRead <= index && m_status == SerializeStatus::Done) {
            m_bWriterWaiting = true;
            m_changed.wait(lock, [&] { return m_nRead > index || m_status != SerializeStatus::Done; });
            m_bWriterWaiting = false;
        }
        return m_nRead > index ? &m_ring[std::size_t(index) % m_ring.size()] : nullptr;
    }
    std::string Failure() const override { return CDocument::ReadFailureText(m_status); }
    // The export has asked At for the frame it has reached, or for the one two before it (the one between
    // being the second writer's), and the ring holds the frame last asked for and the next ones up to its
    // size. A frame at most size - 3 past the one reached thus fits without a buffer given back: the
    // second writer never waits through the reader for the first, which may be waiting for it or stopping.
    int SharedLead() const override { return int(m_ring.size()) - 3; }
    const Frame* Shared(int index) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_nRead <= index && m_status == SerializeStatus::Done) {
            m_bSecondWaiting = true;
            // The reader, waiting for half the ring to be free, reads on for this frame, which fits.
            if (m_bReaderWaiting) {
                m_changed.notify_all();
            }
            m_changed.wait(lock, [&] { return m_nRead > index || m_status != SerializeStatus::Done; });
            m_bSecondWaiting = false;
        }
        return m_nRead > index ? &m_ring[std::size_t(index) % m_ring.size()] : nullptr;
    }
    // After the last frame: the brush records, which Open checks too.
    bool Finish(CPrompt& prompt) {
        if (m_reader.joinable()) {
            m_reader.join();
        }
        BrushRecord brushes[StagedAnimation::kBrushCount];
        m_status = m_stream->ReadBrushes(brushes);
        if (m_status != SerializeStatus::Done) {
            prompt.Message(Failure());
            return false;
        }
        return true;
    }

private:
    // Frames read ahead take at most this much, in two to eight buffers.
    static constexpr std::size_t kRingBytes = 8u << 20;
    static constexpr std::size_t kMostBuffers = 8;

    // Buffers the reader may fill: all but those of the frames read and not yet given back.
    std::size_t Free() const {
        return m_ring.size() - std::size_t(std::max(0, m_nRead - std::max(m_nAsked, 0)));
    }

    void ReadFrames() {
        for (int i = 0; i < Count(); ++i) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (!m_bStop && Free() == 0) {
                    m_bReaderWaiting = true;
                    m_changed.wait(lock, [&] {
                        return m_bStop || Free() >= m_ring.size() / 2 || (m_bSecondWaiting && Free() > 0);
                    });
                    m_bReaderWaiting = false;
                }
                if (m_bStop) {
                    return;
                }
            }
            const SerializeStatus status = m_stream->ReadFrame(m_ring[std::size_t(i) % m_ring.size()]);
            bool wake = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (status != SerializeStatus::Done) {
                    m_status = status;
                } else {
                    m_nRead = i + 1;
                }
                wake = m_bWriterWaiting || m_bSecondWaiting;
            }
            if (wake || status != SerializeStatus::Done) {
                m_changed.notify_all();
            }
            if (status != SerializeStatus::Done) {
                return;
            }
        }
    }

    std::FILE* m_file = nullptr;
    std::unique_ptr<CArchive> m_archive;
    std::unique_ptr<AnimationStream> m_stream;
    std::vector<Frame> m_ring;
    std::thread m_reader;
    std::mutex m_mutex; // guards the members below
    std::condition_variable m_changed;
    int m_nAsked = -1; // the frame the writer has asked for last
    int m_nRead = 0;   // frames read so far
    bool m_bReaderWaiting = false;
    bool m_bWriterWaiting = false;
    bool m_bSecondWaiting = false; // the second writer
    bool m_bStop = false;
    SerializeStatus m_status = SerializeStatus::Done;
};

int Info(const char* path) {
    AnimationInfo info; // messages go to standard error
    if (!info.OnOpenDocument(path)) {
        return 1;
    }
    const AnimationHeader& h = info.Header();
    std::printf("frames: %d\n", h.frameCount);
    std::printf("size: %dx%d\n", h.width, h.height);
    std::printf("current: %d\n", h.currentFrame);
    std::printf("eraser: %d\n", h.eraser);
    std::printf("brush: %d\n", h.brush);
    std::printf("eraser brush: %d\n", h.eraserBrush);
    std::string brushes;
    for (const BrushRecord& brush : info.Brushes()) {
        // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) of the one-expression form at -O3.
        brushes += brushes.empty() ? "" : " ";
        brushes += std::to_string(brush.size);
        brushes += '/';
        brushes += std::to_string(brush.hardness);
    }
    std::printf("brushes: %s\n", brushes.c_str());
    return 0;
}

constexpr int kUsageError = 2;
// Frames per second, as Frame Settings allows them.
constexpr int kMinRate = 1;
constexpr int kMaxRate = 100;
constexpr int kDefaultRate = 25;
// The status of an export stopped by Ctrl+C, as shells report a program ended by SIGINT.
constexpr int kInterrupted = 128 + SIGINT;

// Set by the first SIGINT of an export; the export stops after the frame being written.
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
    g_interrupted = 1;
}

// Audio Load on the command line: the track is the one named by --sound.
class GivenSoundTrack : public CFileChooser {
public:
    explicit GivenSoundTrack(std::string path) : m_path(std::move(path)) {}
    std::optional<std::string> ChooseOpenPath(const std::string&) override { return std::nullopt; }
    std::optional<std::string> ChooseSavePath(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> ChooseAudioPath() override { return m_path; }
    std::vector<std::string> ChooseImportPaths() override { return {}; }

private:
    std::string m_path;
};

// Export only reads the samples, so the track needs no sound device: every format is taken, nothing plays.
class SilentWaveOut : public WaveOut {
public:
    bool Prepare(const WaveHeader&) override { return true; }
    void Unprepare(const WaveHeader&) override {}
    bool Write(const WaveHeader&) override { return true; }
    void Reset() override {}
};

class SilentWaveMapper : public WaveMapper {
public:
    bool Query(const PcmWaveFormat&) override { return true; }
    std::unique_ptr<WaveOut> Open(const PcmWaveFormat&) override { return std::make_unique<SilentWaveOut>(); }
};

class NoEvents : public EventPump {
public:
    Pending DispatchPending() override { return Pending::Nothing; }
};

// The formats of the command line, in the order of ExportFormat: the name, the files written and what
// they can carry, as the formats command lists them.
const struct {
    const char* name;
    const char* files;
    const char* carries;
} kFormats[] = {
    {"vdw", "NAME1.vdw, NAME2.vdw, ...", "drawing sequence: 8-bit gray pictures"},
    {"gray", "NAME0001.tga, NAME0002.tga, ...", "Targa sequence: 8-bit gray pictures"},
    {"color", "NAME0001.tga, NAME0002.tga, ...", "Targa sequence: 24-bit pictures"},
    {"avi", "NAME.avi", "AVI video of an encoder of the codecs command, frame rate, 8-bit PCM sound"},
    {"png", "NAME0001.png, NAME0002.png, ...", "PNG sequence: 8-bit gray pictures, lossless"},
    {"mp4", "NAME.mp4", "MP4 video: H.264 (yuv420p), frame rate, AAC sound"},
    {"webm", "NAME.webm", "WebM video: VP9 (yuv420p), frame rate, Opus sound"},
    {"gif", "NAME.gif", "animated GIF: gray pictures, frame delays in 10 ms steps, loops forever, no sound"},
};
static_assert(std::size(kFormats) == kExportFormatCount);

int Formats() {
    for (int i = 0; i < kExportFormatCount; ++i) {
        std::string missing;
        const auto format = ExportFormat(i);
        const bool available = !IsEncodedVideo(format) || VideoWriter::Available(format, &missing);
        std::printf("%s\t%s\t%s%s\n", kFormats[i].name, kFormats[i].files, kFormats[i].carries,
                    available ? "" : (" (not available: no " + missing + ")").c_str());
    }
    return 0;
}

int Codecs() {
    for (const AviCompressor& compressor : ListAviCompressors()) {
        std::printf("%s\t%s\n", compressor.strCodec.c_str(), compressor.strName.c_str());
    }
    return 0;
}

// Reads an option's number in [low, high]; tells why not on standard error.
bool ReadOption(const std::map<std::string, std::string>& options, const char* name, int low, int high,
                int& value) {
    const auto it = options.find(name);
    if (it == options.end()) {
        return true;
    }
    int parsed = 0;
    if (!ddx::ParseInt(it->second, parsed) || parsed < low || parsed > high) {
        std::fprintf(stderr, "%s: %s\n", name, ddx::RangeMessage(low, high).c_str());
        return false;
    }
    value = parsed;
    return true;
}

// Export as File > Export does it, with the settings taken from the command line instead of the dialog:
// the same checks in the same order, the same files, the same messages.
int Export(int argc, char** argv) {
    std::string file;
    std::map<std::string, std::string> options;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (IsHelp(argv[i])) {
            std::fputs(kExportUsage, stdout);
            return 0;
        }
        if (arg.rfind("--", 0) == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", arg.c_str());
                return kUsageError;
            }
            options[arg] = argv[++i];
        } else if (file.empty()) {
            file = arg;
        } else {
            std::fputs(kExportUsage, stderr);
            return kUsageError;
        }
    }
    for (const auto& [name, value] : options) {
        if (name != "--format" && name != "--folder" && name != "--name" && name != "--start" &&
            name != "--codec" && name != "--quality" && name != "--keyframes" && name != "--sound" &&
            name != "--rate") {
            std::fprintf(stderr, "unknown option %s\n", name.c_str());
            return kUsageError;
        }
    }
    int format = -1;
    for (int i = 0; i < int(std::size(kFormats)); ++i) {
        if (options.count("--format") != 0 && options["--format"] == kFormats[i].name) {
            format = i;
        }
    }
    if (file.empty() || format < 0) {
        std::fputs(kExportUsage, stderr);
        return kUsageError;
    }
    CompressorChoice codec;
    int quality = codec.lQ / 100;
    int keyFrames = codec.lKey;
    int rate = kDefaultRate;
    if (!ReadOption(options, "--quality", 0, 100, quality) ||
        !ReadOption(options, "--keyframes", 1, 10000, keyFrames) ||
        !ReadOption(options, "--rate", kMinRate, kMaxRate, rate)) {
        return kUsageError;
    }

    // The sound services go before the document, which holds on to them.
    GivenSoundTrack track(options.count("--sound") != 0 ? options["--sound"] : "");
    SilentWaveMapper waves;
    SteadyClock clock;
    NoEvents events;
    // The frames are read one at a time as they are written; the document gives the title, the
    // rate and the sound track.
    COrvaneDoc doc; // messages go to standard error
    StreamedFrames frames;
    if (!frames.Open(file, doc.Prompt())) {
        return 1;
    }
    doc.SetPathName(file);
    // The rate goes where Frame Settings puts it; the file holds none.
    doc.SetPlaybackSettings(rate, doc.ShowEveryFrame());
    if (options.count("--sound") != 0) {
        doc.SetPlaybackServices(track, waves, clock, events);
        doc.OnAudioLoad();
        if (!doc.Sound().Loaded()) {
            return 1;
        }
    }
    CExportSettingsDlg settings;
    settings.m_strSequenceName = CExportDriver::ProposedName(doc.GetTitle());
    if (options.count("--folder") != 0) {
        settings.m_bPathChosen = true;
        settings.m_strOutputPath = options["--folder"];
        if (settings.m_strOutputPath.empty() || settings.m_strOutputPath.back() != '/') {
            settings.m_strOutputPath += '/';
        }
    }
    if (options.count("--codec") != 0) {
        codec.bChosen = true;
        codec.strCodec = options["--codec"];
        for (const AviCompressor& offered : ListAviCompressors()) {
            if (offered.strCodec == codec.strCodec) {
                codec.strName = offered.strName;
            }
        }
        codec.lQ = quality * 100;
        codec.lKey = keyFrames;
        settings.m_compVars = codec;
    }
    // The key-frame option takes up to 10000 for AVI; MP4 and WebM keep the dialog's limit.
    const CExportSettingsDlg::Controls controls{
        options.count("--name") != 0 ? options["--name"] : settings.m_strSequenceName,
        options.count("--start") != 0 ? options["--start"] : "1", format, quality,
        std::min(keyFrames, CExportSettingsDlg::kMaxKeyFrameEvery)};
    if (!settings.CheckExport(controls, doc.Prompt())) {
        return 1;
    }
    // The encoders' own diagnostics would mix with the program's messages; the writer reports its failures.
    av_log_set_level(AV_LOG_QUIET);
    // The handler goes with its first call, so a second Ctrl+C ends the tool at once; writes it
    // interrupts carry on.
    struct sigaction interrupt {};
    interrupt.sa_handler = OnInterrupt;
    sigemptyset(&interrupt.sa_mask);
    interrupt.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &interrupt, nullptr);
    ConsoleExportProgress progress(stderr, &g_interrupted);
    CExportDriver driver(doc, progress, nullptr, nullptr, nullptr, &frames);
    const bool written = driver.Export(settings);
    if (driver.Cancelled()) {
        return kInterrupted;
    }
    return written && frames.Finish(doc.Prompt()) ? 0 : 1;
}

constexpr int kMaxDimension = 10000;

int New(int argc, char** argv) {
    std::string out;
    std::vector<std::string> inputs;
    int width = 0, height = 0, rate = kDefaultRate;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (IsHelp(argv[i])) {
            std::fputs(kNewUsage, stdout);
            return 0;
        }
        if (arg == "--size" || arg == "--rate") {
            if (i + 1 >= argc) {
                std::fputs(kNewUsage, stderr);
                return kUsageError;
            }
            const std::string value = argv[++i];
            if (arg == "--rate") {
                if (!ddx::ParseInt(value, rate) || rate < kMinRate || rate > kMaxRate) {
                    std::fprintf(stderr, "--rate: %s\n", ddx::RangeMessage(kMinRate, kMaxRate).c_str());
                    return kUsageError;
                }
                continue;
            }
            const std::size_t x = value.find('x');
            if (x == std::string::npos || !ddx::ParseInt(value.substr(0, x), width) ||
                !ddx::ParseInt(value.substr(x + 1), height) || width < 1 || width > kMaxDimension || height < 1 ||
                height > kMaxDimension) {
                std::fprintf(stderr, "--size: give WIDTHxHEIGHT, each %s\n", ddx::RangeMessage(1, kMaxDimension).c_str());
                return kUsageError;
            }
            continue;
        }
        if (arg.rfind("--", 0) == 0) {
            std::fputs(kNewUsage, stderr);
            return kUsageError;
        }
        if (out.empty()) {
            out = arg;
        } else {
            inputs.push_back(arg);
        }
    }
    if (out.empty()) {
        std::fputs(kNewUsage, stderr);
        return kUsageError;
    }
    // Damaged pictures are reported by the messages below, not by the decoders.
    av_log_set_level(AV_LOG_QUIET);
    FrameImporter::SortNatural(inputs);
    if (width == 0) {
        if (inputs.empty()) {
            std::fputs("--size is needed without pictures\n", stderr);
            return kUsageError;
        }
        if (!FrameImporter::PictureSize(inputs.front(), width, height)) {
            std::fprintf(stderr, "Could not import %s: not a picture or video file.\n", inputs.front().c_str());
            return 1;
        }
        width = std::min(width, kMaxDimension);
        height = std::min(height, kMaxDimension);
    }
    ConsolePrompt prompt;
    SystemMemoryGauge memory;
    FixedSizeDialogs dialogs(width, height); // New Animation answered with the size
    COrvaneDoc doc;
    doc.SetServices(prompt, dialogs, memory);
    if (!doc.OnNewDocument()) {
        return 1;
    }
    std::vector<Frame> frames;
    FrameImporter importer(doc.Width(), doc.Height(), rate);
    bool full = false;
    for (const std::string& input : inputs) {
        const auto result = importer.Read(input, [&](Frame& frame) {
            if (int(frames.size()) >= COrvaneDoc::kMaxFrames) {
                full = true;
                return false;
            }
            frames.emplace_back();
            frame.HandOver(frames.back());
            return true;
        });
        if (result == FrameImporter::Result::CannotOpen || result == FrameImporter::Result::NoPicture) {
            std::fprintf(stderr, "Could not import %s: %s\n", input.c_str(),
                         result == FrameImporter::Result::CannotOpen ? "not a picture or video file."
                                                                     : "it holds no picture that can be read.");
            return 1;
        }
        if (result == FrameImporter::Result::NoMemory) {
            std::fputs("Not enough memory for the frames of this animation.\n", stderr);
            return 1;
        }
        if (full) {
            std::fprintf(stderr, "An animation holds at most %d frames: %d frames were imported.\n",
                         COrvaneDoc::kMaxFrames, COrvaneDoc::kMaxFrames);
            break;
        }
    }
    doc.StartWithFrames(frames);
    return doc.OnSaveDocument(out.c_str()) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // A file that reaches the size limit fails its write, which the writers report like a full disk,
    // instead of the signal ending the tool without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // Every thread that allocates would get a heap of its own, with 64 MiB of address space set aside at
    // once: the reader and a second writer would take 128 MiB from a tool run under a limit (ulimit -v),
    // enough to keep FFmpeg's libraries from loading. Their few allocations share the one heap instead.
    mallopt(M_ARENA_MAX, 1);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tamblin-cli %s\n", TAMBLIN_VERSION);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "info") == 0) {
        if (argc == 3 && IsHelp(argv[2])) {
            std::fputs(kInfoUsage, stdout);
            return 0;
        }
        if (argc != 3 || std::strncmp(argv[2], "--", 2) == 0) {
            std::fputs(kInfoUsage, stderr);
            return kUsageError;
        }
        return Info(argv[2]);
    }
    if (argc >= 2 && std::strcmp(argv[1], "export") == 0) {
        return Export(argc, argv);
    }
    if (argc >= 2 && std::strcmp(argv[1], "new") == 0) {
        return New(argc, argv);
    }
    if (argc >= 2 && std::strcmp(argv[1], "formats") == 0) {
        if (argc == 3 && IsHelp(argv[2])) {
            std::fputs(kFormatsUsage, stdout);
            return 0;
        }
        if (argc != 2) {
            std::fputs(kFormatsUsage, stderr);
            return kUsageError;
        }
        return Formats();
    }
    if (argc >= 2 && std::strcmp(argv[1], "codecs") == 0) {
        if (argc == 3 && IsHelp(argv[2])) {
            std::fputs(kCodecsUsage, stdout);
            return 0;
        }
        if (argc != 2) {
            std::fputs(kCodecsUsage, stderr);
            return kUsageError;
        }
        return Codecs();
    }
    std::fputs(kUsage, stderr);
    return kUsageError;
}
