// File > Export in the editor next to the command line's export of the same file to the same format.
//
// The animation is made as bench/stream_export.sh makes it: 499 frames of 724 x 576 line drawings (a grid and
// a moving square) from ffmpeg's lavfi source, turned into FILE.anm by `tamblin-cli new`. The editor side is
// the whole program as a user starts it (COrvaneApp, CMainFrame and the "Progress..." window of
// QtExportProgress) with FILE.anm opened from its command line; the Export Settings dialog and the folder
// chooser are answered by the test stand-ins. Each run of the editor is timed from the settings' confirmation
// to the progress window's closing (File > Export's trigger returns then); the start-up of the editor, the
// opening of the file and the main window's repaint once it is enabled again (done between turns) are not
// timed. The command line side is the whole command as a user runs it, start-up and reading FILE.anm
// included, in a process of its own:
//   tamblin-cli export FILE.anm --format gray --folder DIR                   (gray Targa)
//   tamblin-cli export FILE.anm --format png --folder DIR                    (PNG sequence)
//   tamblin-cli export FILE.anm --format avi --codec mpeg4 --folder DIR      (AVI, mpeg4)
//   tamblin-cli export FILE.anm --format avi --codec ffv1 --folder DIR       (AVI, ffv1)
//   tamblin-cli export FILE.anm --format mp4 --folder DIR                    (MP4)
// with its progress lines sent to /dev/null. Both use the same defaults (quality 75, a key frame every
// 15 frames, 25 frames per second) and write into an emptied folder or over the files of their previous
// run (gray_targa_over; the video formats replace their one file); `bytes` and `cli_bytes`
// show that they wrote the same. They take turns (see SideBySide.h): the time is the editor's, `cli_ms` the
// command's, `ours_over_cli` the ratio editor / command line, `median_ratio` the median of the turns' own
// ratios (the steadiest of these figures on a machine with other work), `best_over_best` that of the fastest
// runs, `cpu_ms` and `cli_cpu_ms` the processor time of each, encoder threads included (the CPU column is the
// editor's main thread alone).
//
// The files go to the temporary folder; TMPDIR=/dev/shm keeps the disk's write-back out of the figures.
// Offscreen by default; under a real X server, which makes repaints dearer:
//   xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb build/bench/tamblin_bench_editor_export
#include "support/ScriptedDialogRunner.h"
#include "support/ScriptedFileChooser.h"
#include "support/ScriptedFolderChooser.h"
#include "support/ScriptedPrompt.h"

#include "canvas/CTabletInput.h"
#include "export/AviCompressorList.h"
#include "export/CExportSettingsDlg.h"
#include "export/QtExportProgress.h"
#include "framework/CProfile.h"
#include "framework/CommandIds.h"
#include "shell/CMainFrame.h"
#include "shell/COrvaneApp.h"
#include "shell/GuardedApplication.h"

#include "SideBySide.h"

#include <QAction>
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 499;

// The animation file, the editor with it open, and a folder for each side's files.
struct Editor {
    Editor()
        : folder(fs::temp_directory_path() / ("tamblin-editor-export-bench-" + std::to_string(getpid()))),
          profile((folder / "tamblin.ini").string()) {
        fs::create_directories(folder / "editor");
        fs::create_directories(folder / "cli");
        file = (folder / "lines.anm").string();
        const std::string make = "ffmpeg -v error -f lavfi -i "
                                 "\"color=c=white:s=724x576:r=25:d=19.96,drawbox=x='t*20':y=100:w=80:h=80:"
                                 "color=black:t=3,drawgrid=w=100:h=100:t=1:c=black\" -c:v ffv1 '" +
                                 (folder / "lines.mkv").string() + "' && " TAMBLIN_CLI " new '" + file +
                                 "' --size 720x576 '" + (folder / "lines.mkv").string() + "' >/dev/null";
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "could not make the animation\n");
            std::exit(1);
        }
        app.Doc().Recovery().SetFolder((folder / "recovery").string());
        dialogs.Then([](CDialogData&) { return IDOK; }); // the disclaimer
        if (!app.InitInstance({file})) {
            std::fprintf(stderr, "the editor did not open %s\n", file.c_str());
            std::exit(1);
        }
        frame = app.MainFrame();
        progress = std::make_unique<QtExportProgress>(frame);
        app.Doc().SetExportServices(progress.get(), &folders, nullptr, &profile);
        QApplication::setActiveWindow(frame);
        QApplication::processEvents();
    }
    ~Editor() {
        app.Doc().SetExportServices(nullptr, nullptr, nullptr);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // File > Export with the given settings, as the user confirms them in the dialog; true when every file
    // was written and nothing was said.
    bool Export(int format, const std::string& codec) {
        folders.Then((folder / "editor").string() + "/");
        dialogs.Then<CExportSettingsDlg>([&](CExportSettingsDlg& dlg) {
            dlg.ChooseOutputPath();
            dlg.m_nFormat = format;
            dlg.m_nVideoQuality = CExportSettingsDlg::kDefaultVideoQuality;
            dlg.m_nKeyFrameEvery = CExportSettingsDlg::kDefaultKeyFrameEvery;
            dlg.m_compVars = CompressorChoice{};
            if (!codec.empty()) {
                dlg.m_compVars.bChosen = true;
                dlg.m_compVars.strCodec = codec;
                for (const AviCompressor& offered : ListAviCompressors()) {
                    if (offered.strCodec == codec) {
                        dlg.m_compVars.strName = offered.strName;
                    }
                }
            }
        });
        prompt.Clear();
        frame->Action(ID_FILE_EXPORT)->trigger();
        return prompt.Shown().empty() && frame->isEnabled();
    }

    fs::path folder;
    std::string file;
    CProfile profile;
    ScriptedPrompt prompt;
    ScriptedDialogRunner dialogs;
    ScriptedFileChooser files;
    ScriptedFolderChooser folders;
    COrvaneApp app{prompt, dialogs, files, profile};
    CMainFrame* frame = nullptr;
    std::unique_ptr<QtExportProgress> progress;
};

// Made on first use; it goes before the application object does.
std::unique_ptr<Editor> g_editor;

Editor& Shared() {
    if (!g_editor) {
        g_editor = std::make_unique<Editor>();
    }
    return *g_editor;
}

// Where a turn's files go: into an emptied folder, as a first export, or over the previous turn's files. A
// picture sequence is written two files at a time into an empty folder, one at a time over files there.
enum class Into { EmptyFolder, PreviousFiles };

void EditorAgainstCli(benchmark::State& state, ExportFormat format, const std::string& codec, Into into) {
    Editor& editor = Shared();
    static const char* const kNames[] = {"vdw", "gray", "color", "avi", "png", "mp4", "webm", "gif"};
    const std::string command = TAMBLIN_CLI " export '" + editor.file + "' --format " + kNames[int(format)] +
                                (codec.empty() ? "" : " --codec " + codec) + " --folder '" +
                                (editor.folder / "cli").string() + "' 2>/dev/null";
    const auto ours = [&] { return editor.Export(int(format), codec); };
    // What the previous turn left for the window, such as its repaint once enabled again, is not timed;
    // nor is emptying the folders.
    const auto settle = [&] {
        if (into == Into::EmptyFolder) {
            for (const char* side : {"editor", "cli"}) {
                for (const fs::directory_entry& entry : fs::directory_iterator(editor.folder / side)) {
                    fs::remove(entry.path());
                }
            }
        }
        QApplication::processEvents();
    };
    // One untimed run of each, so both have files of their own to write over from the first timed turn on.
    if (!ours() || std::system(command.c_str()) != 0) {
        state.SkipWithError("export failed");
        return;
    }
    SideBySide(state, kFrames, ours, command, "cli", settle);
    // The same work on both sides: as many bytes written (an emptied folder holds the files of one side).
    if (into == Into::EmptyFolder) {
        settle();
        if (!ours() || std::system(command.c_str()) != 0) {
            state.SkipWithError("export failed");
            return;
        }
    }
    const auto bytes = [](const fs::path& folder) {
        double total = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            total += double(entry.file_size());
        }
        return total;
    };
    state.counters["bytes"] = bytes(editor.folder / "editor");
    state.counters["cli_bytes"] = bytes(editor.folder / "cli");
}

BENCHMARK_CAPTURE(EditorAgainstCli, gray_targa, ExportFormat::GrayTarga, std::string(), Into::EmptyFolder)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorAgainstCli, gray_targa_over, ExportFormat::GrayTarga, std::string(),
                  Into::PreviousFiles)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorAgainstCli, png, ExportFormat::PngSequence, std::string(), Into::EmptyFolder)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorAgainstCli, avi_mpeg4, ExportFormat::AviVideo, std::string("mpeg4"),
                  Into::PreviousFiles)
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorAgainstCli, avi_ffv1, ExportFormat::AviVideo, std::string("ffv1"),
                  Into::PreviousFiles)
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorAgainstCli, mp4, ExportFormat::Mp4Video, std::string(), Into::PreviousFiles)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    GuardedApplication app(argc, argv); // the editor's own application object
    // No tablet on these machines: its notice would wait for an answer.
    CTabletInput::SetNoticeShown(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_editor.reset();
    benchmark::Shutdown();
    return 0;
}
