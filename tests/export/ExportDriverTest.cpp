/*
 * Tests export through the document's File Export command and through CExportDriver directly, with
 * the Export Settings dialog answered by scripted handlers and the results checked against the
 * progress events, the prompts and the files on disk. The fixture builds a small animation, queues
 * a dialog answer with ExportWith, and builds the expected "show" and progress events with
 * Progress; each test then appends the "close" and "message" events it expects. The cases cover
 * picture sequences, AVI with and without a sound track, full disks and file size limits,
 * cancelling, and the settings a profile keeps between exports.
 */
#include "export/AviReadBack.h"
#include "export/ExportTestSupport.h"
#include "support/DocFixture.h"
#include "support/FakeClock.h"
#include "support/FakeWaveOut.h"
#include "support/LoggingPrompt.h"
#include "support/MemorySink.h"
#include "support/RecordingExportProgress.h"
#include "support/ScriptedCompressorChooser.h"
#include "support/ScriptedEventPump.h"
#include "support/ScriptedFileChooser.h"
#include "support/ScriptedFolderChooser.h"
#include "support/WaveBytes.h"

#include "export/AviCompressorList.h"
#include "export/CAviWriter.h"
#include "export/CExportDriver.h"
#include "export/CExportSettingsDlg.h"
#include "export/SequenceWriters.h"
#include "framework/CProfile.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a compressor choice that is already chosen, as the codec chooser would leave it: quality
// 10000 and a key frame on every frame unless given.
CompressorChoice Codec(const char* name, int quality = 10000, int keyFrames = 1) {
    CompressorChoice choice;
    choice.bChosen = true;
    choice.strCodec = name;
    choice.lQ = quality;
    choice.lKey = keyFrames;
    return choice;
}

class ExportDriver : public DocFixture {
protected:
    // The prompt log and dialog script are handed to the document here, so every message the
    // document shows lands in `log` and every dialog is answered from `dialogs`.
    ExportDriver() { doc.SetServices(log, dialogs, memory); }

    // Animation of `count` frames of 12 x 5 pixels (asked as 10 x 5), each picture its own.
    void MakeAnimation(int count) {
        // Asked as 10 x 5, the animation comes out 12 x 5, which is the size the AVI probes below
        // read back.
        NewAnimation(10, 5);
        MakeFrames(count, 0);
        for (int i = 0; i < count; ++i) {
            // A different offset for each frame makes every picture distinct, so a frame written
            // to the wrong file is caught.
            FillAsymmetric(DocFields(doc).m_frames[i], 11 * i);
        }
        // Clears what creating the animation logged, so that tests see only what the export itself
        // shows.
        log.Clear();
        progress.events.clear();
    }

    // Answers the Export Settings dialog with Export after `edit`, as the user would fill it in.
    void ExportWith(std::function<void(CExportSettingsDlg&)> edit) {
        // Queues the answer for the next Export Settings dialog: the folder always ends in "/",
        // the name starts as "walk", and `edit` may change both.
        dialogs.Then<CExportSettingsDlg>([this, edit](CExportSettingsDlg& dlg) {
            dlg.m_bPathChosen = true;
            dlg.m_strOutputPath = dir.Path() + "/";
            dlg.m_strSequenceName = "walk";
            edit(dlg);
            // Records the name after `edit`, which is the name the export will use.
            proposed = dlg.m_strSequenceName;
        });
    }

    // The expected events before "close": "show", then one per frame with its text and the integer
    // percent i * 100 / count; for 3 frames the percents are 0, 33 and 66.
    std::vector<std::string> Progress(int count) const {
        std::vector<std::string> events{"show"};
        for (int i = 0; i < count; ++i) {
            events.push_back("progress " + CExportDriver::ProgressText(i + 1, count) + " " +
                             std::to_string(i * 100 / count));
        }
        return events;
    }

    // Declared before `log`, which is built on this list of events, so `progress` must be
    // constructed first.
    RecordingExportProgress progress;
    // Messages shown through `log` go into the same list as the progress events, as "message ..."
    // entries, so their order relative to progress and "close" can be checked.
    LoggingPrompt log{progress.events};
    ScriptedCompressorChooser compressors;
    std::string proposed;
};

} // namespace

TEST_F(ExportDriver, ThreeFramesAsGrayTargaFromTheFileMenu) {
    MakeAnimation(3);
    doc.SetExportServices(&progress, nullptr, &compressors);
    ExportWith([](CExportSettingsDlg& dlg) { dlg.m_nFormat = int(ExportFormat::GrayTarga); });
    // The menu command must be enabled for Run to reach the export.
    EXPECT_TRUE(Enabled(ID_FILE_EXPORT));
    ASSERT_TRUE(Run(ID_FILE_EXPORT));

    EXPECT_EQ(dialogs.Shown().back(), CExportSettingsDlg::IDD);
    EXPECT_EQ(progress.events, (std::vector<std::string>{"show", "progress Exporting frame 1 of 3 0",
                                                         "progress Exporting frame 2 of 3 33",
                                                         "progress Exporting frame 3 of 3 66", "close"}));
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"walk0001.tga", "walk0002.tga", "walk0003.tga"}));
    for (int i = 0; i < 3; ++i) {
        const std::string path = dir.Path("walk000" + std::to_string(i + 1) + ".tga");
        EXPECT_EQ(DecodeTarga(path, "gray"), TopDown(doc.GetFrame(i))) << path;
    }
    // A successful export shows no message.
    EXPECT_TRUE(log.Shown().empty());
    // Export changes nothing in the document.
    EXPECT_FALSE(doc.IsModified());
    // No view hints means the export did not change the document or ask for a redraw.
    EXPECT_TRUE(view.hints.empty());
}

TEST_F(ExportDriver, NumbersStartAtTheStartNumberAndOnlyNameTheFiles) {
    MakeAnimation(3);
    const struct {
        ExportFormat format;
        int start;
        std::vector<std::string> files;
    } cases[] = {
        {ExportFormat::DrawingSequence, 0, {"walk0.vdw", "walk1.vdw", "walk2.vdw"}},
        {ExportFormat::TrueColorTarga, 9998, {"walk10000.tga", "walk9998.tga", "walk9999.tga"}},
    };
    // A fresh folder for each case, so the files listed come only from that case.
    for (const auto& c : cases) {
        TempDir out;
        CExportSettingsDlg settings;
        settings.m_bPathChosen = true;
        settings.m_strOutputPath = out.Path() + "/";
        settings.m_strSequenceName = "walk";
        settings.m_nStartFrame = c.start;
        settings.m_nFormat = int(c.format);
        // The driver is built without a folder chooser or compressor chooser; these exports need
        // neither.
        CExportDriver driver(doc, progress, nullptr, nullptr);
        ASSERT_TRUE(driver.Export(settings));
        // Names are listed in text order, so "walk10000.tga" sorts before "walk9998.tga" even
        // though it is the last frame.
        EXPECT_EQ(out.List(), c.files);
        // The first frame goes to the first number.
        const std::string first = MakeSequenceFileName(out.Path() + "/", "walk", c.start, c.format);
        MemorySink expected;
        ASSERT_TRUE(WriteSequencePicture(doc.GetFrame(0), c.format, expected));
        EXPECT_EQ(ReadBytes(first), expected.Bytes());
    }
    EXPECT_TRUE(log.Shown().empty());
}

// The proposal is the title up to its first dot with everything but the letters A to Z and a to z
// dropped, so that it passes the dialog's own check; "untitled" when no letter is left.
TEST_F(ExportDriver, ProposesTheLettersOfTheTitleUpToItsFirstDot) {
    MakeAnimation(1);
    const struct {
        const char* title;
        const char* name;
    } cases[] = {{"walk.anm", "walk"},  {"scene.old.anm", "scene"},     {"Untitled", "Untitled"},
                 {"walk2.anm", "walk"}, {"my walk_3-b.anm", "mywalkb"}, {"caf\xc3\xa9.anm", "caf"},
                 {".anm", "untitled"},  {"2024.anm", "untitled"}};
    // Each case cancels the dialog, so only the proposed name is recorded and nothing is exported.
    for (const auto& c : cases) {
        doc.SetTitle(c.title);
        dialogs.Then<CExportSettingsDlg>(
            [this](CExportSettingsDlg& dlg) { proposed = dlg.m_strSequenceName; }, IDCANCEL);
        doc.OnExport();
        // For example, "my walk_3-b.anm" keeps only its letters, giving "mywalkb", and "2024.anm"
        // has none left, so "untitled" is proposed.
        EXPECT_EQ(proposed, c.name) << c.title;
        // Whatever is proposed must pass the dialog's own name check, so the user can export
        // without editing it.
        EXPECT_TRUE(CExportSettingsDlg::IsLettersOnly(proposed)) << c.title;
    }
    // Cancel writes nothing and shows no progress.
    EXPECT_TRUE(dir.List().empty());
    EXPECT_TRUE(progress.events.empty());
    EXPECT_TRUE(log.Shown().empty());
}

TEST_F(ExportDriver, EveryExportStartsFromFreshSettings) {
    MakeAnimation(1);
    doc.SetExportServices(&progress, nullptr, &compressors);
    ExportWith([](CExportSettingsDlg& dlg) {
        dlg.m_nStartFrame = 40;
        dlg.m_nFormat = int(ExportFormat::GrayTarga);
    });
    // The first export runs with start 40 and Gray Targa; the second dialog must show none of
    // that.
    doc.OnExport();
    dialogs.Then<CExportSettingsDlg>(
        [this](CExportSettingsDlg& dlg) {
            EXPECT_FALSE(dlg.m_bPathChosen);
            EXPECT_EQ(dlg.m_strOutputPath, "");
            EXPECT_EQ(dlg.m_nStartFrame, 1);
            EXPECT_EQ(dlg.m_nFormat, int(ExportFormat::DrawingSequence));
            EXPECT_FALSE(dlg.m_compVars.bChosen);
            EXPECT_EQ(dlg.m_pCompressorChooser, &compressors);
        },
        IDCANCEL);
    doc.OnExport();
    // The first dialog shown is the New Animation dialog opened by MakeAnimation, then one Export
    // Settings dialog for each export.
    EXPECT_EQ(dialogs.Shown(),
              (std::vector<int>{CNewAnimationDlg::IDD, CExportSettingsDlg::IDD, CExportSettingsDlg::IDD}));
}

TEST_F(ExportDriver, AnUnwritableFolderStopsAtTheFirstFrame) {
    MakeAnimation(3);
    // A plain file named "plain", so "plain/" names a folder under a file and cannot be written
    // into.
    WriteBytes(dir.Path("plain"), {1});
    for (const std::string& folder : {dir.Path("missing/"), dir.Path("plain/")}) {
        progress.events.clear();
        log.Clear();
        CExportSettingsDlg settings;
        settings.m_strOutputPath = folder;
        settings.m_strSequenceName = "walk";
        settings.m_nFormat = int(ExportFormat::TrueColorTarga);
        CExportDriver driver(doc, progress, nullptr, nullptr);
        EXPECT_FALSE(driver.Export(settings));
        auto expected = Progress(3);
        // Only "show" and the first frame's progress come before the failure: the export stops at
        // the first file.
        expected.resize(2);
        expected.insert(expected.end(), {"message " + WriteErrorMessage(folder + "walk0001.tga"), "close",
                                         "message Disk Problem in Export"});
        EXPECT_EQ(progress.events, expected) << folder;
    }
}

TEST_F(ExportDriver, AFullDiskOnTheFifthFrameKeepsTheFourBefore) {
    MakeAnimation(6);
    // The fifth file goes to a device that takes no byte, as a disk that has just filled up.
    ASSERT_EQ(symlink("/dev/full", dir.Path("walk0005.tga").c_str()), 0);
    for (const ExportFormat format : {ExportFormat::GrayTarga, ExportFormat::TrueColorTarga}) {
        progress.events.clear();
        CExportSettingsDlg settings;
        settings.m_strOutputPath = dir.Path() + "/";
        settings.m_strSequenceName = "walk";
        settings.m_nFormat = int(format);
        CExportDriver driver(doc, progress, nullptr, nullptr);
        EXPECT_FALSE(driver.Export(settings));

        auto expected = Progress(6);
        // "show" plus the progress of frames 1 to 5; the fifth file's write error follows, and the
        // sixth frame is never started.
        expected.resize(6);
        expected.insert(expected.end(), {"message " + WriteErrorMessage(dir.Path("walk0005.tga")), "close",
                                         "message Disk Problem in Export"});
        EXPECT_EQ(progress.events, expected);
        // walk0005.tga appears in the list only because the symlink is there.
        EXPECT_EQ(dir.List(), (std::vector<std::string>{"walk0001.tga", "walk0002.tga", "walk0003.tga",
                                                        "walk0004.tga", "walk0005.tga"}));
        const auto channels = format == ExportFormat::GrayTarga ? 1 : 3;
        // The fourth file, written before the failure, must still be whole and correct.
        EXPECT_EQ(DecodeTarga(dir.Path("walk0004.tga"), channels == 1 ? "gray" : "bgr24"),
                  TopDown(doc.GetFrame(3), channels));
    }
}

TEST_F(ExportDriver, AFileSizeLimitLeavesAPartialFile) {
    NewAnimation(720, 576);
    MakeFrames(3, 0);
    log.Clear();
    CExportSettingsDlg settings;
    settings.m_strOutputPath = dir.Path() + "/";
    settings.m_strSequenceName = "walk";
    settings.m_nFormat = int(ExportFormat::GrayTarga);
    CExportDriver driver(doc, progress, nullptr, nullptr);
    bool exported;
    {
        // The limit applies only inside this block, so the checks below are not bound by it. A 720
        // x 576 gray picture needs more than 300000 bytes, so the first file stops at exactly that
        // size.
        FileSizeLimit full(300000);
        exported = driver.Export(settings);
    }
    EXPECT_FALSE(exported);
    EXPECT_EQ(log.Shown(), (std::vector<std::string>{WriteErrorMessage(dir.Path("walk0001.tga")),
                                                     CExportDriver::kDiskProblem}));
    // The export stops at the first file; no later file is started.
    EXPECT_EQ(dir.List(), std::vector<std::string>{"walk0001.tga"});
    EXPECT_EQ(std::filesystem::file_size(dir.Path("walk0001.tga")), 300000u);
}

// --- AVI -------------------------------------------------------------------------------------------

TEST_F(ExportDriver, AviOfThreeFramesReplacesAnOlderFileAndDecodesToTheFrames) {
    MakeAnimation(3);
    // The document's rate becomes the AVI's rate, read back as 12/1.
    DocFields(doc).m_nFrameRate = 12;
    // An older file of 100000 bytes under the same name must be replaced, not appended to.
    WriteBytes(dir.Path("walk2.avi"), std::vector<std::uint8_t>(100000, 1));
    doc.SetExportServices(&progress, nullptr, &compressors);
    ExportWith([](CExportSettingsDlg& dlg) {
        dlg.m_strSequenceName = "walk2"; // AVI names are not checked
        // The start number does not apply to AVI: the file is still named walk2.avi.
        dlg.m_nStartFrame = 500;
        dlg.m_nFormat = int(ExportFormat::AviVideo);
        dlg.m_compVars = Codec("ffv1");
    });
    doc.OnExport();

    // Printing the first message, if any, shows which failure happened.
    EXPECT_TRUE(log.Shown().empty()) << log.Shown().front();
    auto expected = Progress(3);
    expected.push_back("close");
    EXPECT_EQ(progress.events, expected);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"walk2.avi"});
    const std::string path = dir.Path("walk2.avi");
    // The AVI keeps the 12 x 5 size, the rate and all three frames.
    EXPECT_EQ(CommandText("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                          "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of csv=p=0 '" +
                          path + "'"),
              "ffv1,12,5,12/1,3\n");
    std::vector<std::uint8_t> frames;
    for (int i = 0; i < 3; ++i) {
        // AVI frames decode as three-channel bgr24, top row first.
        const auto picture = TopDown(doc.GetFrame(i), 3);
        frames.insert(frames.end(), picture.begin(), picture.end());
    }
    EXPECT_EQ(CommandOutput("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt bgr24 -"), frames);
}

TEST_F(ExportDriver, AviCarriesTheLoadedSoundTrack) {
    MakeAnimation(2);
    // An 8-bit mono PCM track at 11025 samples per second, as the sound loader leaves it.
    const std::uint8_t format[18] = {1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0, 0, 0};
    constexpr int kSamples = 3000;
    std::uint8_t samples[kSamples];
    for (int k = 0; k < kSamples; ++k) {
        // Samples vary around 128, the midpoint of 8-bit unsigned PCM, so a shifted or truncated
        // track would not compare equal.
        samples[k] = std::uint8_t(128 + (k % 50) - 25);
    }
    ASSERT_TRUE(DocFields(doc).m_sound.Install(format, sizeof format, samples, kSamples));
    // The track goes into the AVI even with sound playback switched off.
    DocFields(doc).m_sound.SetSoundOn(false); // the Sound switch does not matter

    CExportSettingsDlg settings;
    settings.m_strOutputPath = dir.Path() + "/";
    settings.m_strSequenceName = "walk";
    settings.m_nFormat = int(ExportFormat::AviVideo);
    settings.m_compVars = Codec("ffv1");
    CExportDriver driver(doc, progress, nullptr, nullptr);
    ASSERT_TRUE(driver.Export(settings));
    // The driver releases the compressor choice after the export, leaving it unchosen.
    EXPECT_FALSE(settings.m_compVars.bChosen); // released

    const std::string path = dir.Path("walk.avi");
    EXPECT_EQ(CommandText("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate "
                          "-of csv=p=0 '" +
                          path + "'"),
              "pcm_u8,11025\n");
    const auto audio = CommandOutput("ffmpeg -v error -i '" + path + "' -map 0:a -f u8 -");
    // The decoded track must equal the document's samples byte for byte.
    EXPECT_EQ(audio, std::vector<std::uint8_t>(doc.Sound().Samples(), doc.Sound().Samples() + kSamples));
}

TEST_F(ExportDriver, AviFailuresShowTheWritersTextThenTheDriversInOrder) {
    const std::string unableToCreate = "message " + std::string(CExportDriver::kUnableToCreateAvi);
    // Turns a writer error code into the event its message produces.
    const auto aviText = [](CAviWriter::AviError code) {
        return "message " + std::string(CAviWriter::AviErrorText(code));
    };
    struct Case {
        const char* name;
        int width;
        CompressorChoice codec;
        std::string folder;
        std::vector<std::string> after; // what follows "show"
    };
    // Every case fails before a frame is written, so the events after "show" are only the messages
    // and "close".
    NewAnimation(250, 250); // 252 x 250: not for Microsoft Video 1, whose sides must be divisible by 4
    const std::vector<Case> cases = {
        {"NoFolder",
         250,
         Codec("ffv1"),
         dir.Path("missing/"),
         {aviText(CAviWriter::AviError::FileOpen), unableToCreate, "close"}},
        {"SizeTheEncoderRefuses",
         250,
         Codec("msvideo1"),
         dir.Path() + "/",
         {aviText(CAviWriter::AviError::Unsupported), unableToCreate, "close"}},
        {"NoSuchEncoder",
         250,
         Codec("nonesuch"),
         dir.Path() + "/",
         {aviText(CAviWriter::AviError::NoCompressor), unableToCreate, "close"}},
    };
    for (const Case& c : cases) {
        progress.events.clear();
        CExportSettingsDlg settings;
        settings.m_strOutputPath = c.folder;
        settings.m_strSequenceName = "walk";
        settings.m_nFormat = int(ExportFormat::AviVideo);
        settings.m_compVars = c.codec;
        CExportDriver driver(doc, progress, nullptr, nullptr);
        EXPECT_FALSE(driver.Export(settings)) << c.name;
        auto expected = std::vector<std::string>{"show"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(progress.events, expected) << c.name;
        // The compressor choice is released on failure as well as on success.
        EXPECT_FALSE(settings.m_compVars.bChosen) << c.name;
    }
}

TEST_F(ExportDriver, AviThatCannotBeWrittenAndASoundTrackThatCannotBeAdded) {
    NewAnimation(720, 576);
    MakeFrames(4, 0);
    for (int i = 0; i < 4; ++i) {
        // rawvideo stores frames uncompressed, so a few distinct 720 x 576 frames pass the
        // 1500000-byte limit.
        FillAsymmetric(DocFields(doc).m_frames[i],
                       i); // rawvideo keeps every byte: the file outgrows the limit
    }
    const std::string writeFailed =
        "message " + std::string(CAviWriter::AviErrorText(CAviWriter::AviError::FileWrite));
    const std::vector<std::string> tail = {"message Problem Writing flipbook to disk", "close",
                                           "message Disk Problem in Export"};
    {
        progress.events.clear();
        CExportSettingsDlg settings;
        settings.m_strOutputPath = dir.Path() + "/";
        settings.m_strSequenceName = "full";
        settings.m_nFormat = int(ExportFormat::AviVideo);
        settings.m_compVars = Codec("rawvideo");
        CExportDriver driver(doc, progress, nullptr, nullptr);
        bool exported;
        {
            FileSizeLimit full(1500000);
            exported = driver.Export(settings);
        }
        EXPECT_FALSE(exported);
        ASSERT_GE(progress.events.size(), 5u);
        EXPECT_EQ(progress.events[0], "show");
        // The writer's error comes just before the driver's tail of three events, however many
        // frames were shown before it.
        EXPECT_EQ(progress.events[progress.events.size() - 4], writeFailed);
        EXPECT_EQ(std::vector<std::string>(progress.events.end() - 3, progress.events.end()), tail);
        // The partial AVI stays on disk; nothing removes it.
        EXPECT_TRUE(std::filesystem::exists(dir.Path("full.avi"))); // left as it is
    }
    {
        // A track in a format the AVI writer refuses: its message, then the first frame fails silently.
        const std::uint8_t stereo[18] = {1, 0, 2, 0, 0x11, 0x2B, 0, 0, 0x22, 0x56, 0, 0, 2, 0, 8, 0, 0, 0};
        const std::uint8_t samples[100] = {};
        // The refused track is installed in the document, so the export that follows tries to add
        // it.
        ASSERT_TRUE(DocFields(doc).m_sound.Install(stereo, sizeof stereo, samples, 100));
        progress.events.clear();
        CExportSettingsDlg settings;
        settings.m_strOutputPath = dir.Path() + "/";
        settings.m_strSequenceName = "sound";
        settings.m_nFormat = int(ExportFormat::AviVideo);
        settings.m_compVars = Codec("ffv1");
        CExportDriver driver(doc, progress, nullptr, nullptr);
        EXPECT_FALSE(driver.Export(settings));
        // The sound format is refused before any frame, and the first frame's write then fails
        // with no message of its own, only the driver's tail.
        std::vector<std::string> expected{
            "show", "message " + std::string(CAviWriter::AviErrorText(CAviWriter::AviError::BadFormat)),
            "progress Exporting frame 1 of 4 0"};
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(progress.events, expected);
    }
}

// --- Cancel ----------------------------------------------------------------------------------------

TEST_F(ExportDriver, ACancelStopsASequenceAfterTheFrameBeingWrittenAndKeepsTheFilesWritten) {
    MakeAnimation(5);
    const struct {
        ExportFormat format;
        int cancelAfter;
        std::vector<std::string> files;
    } cases[] = {
        {ExportFormat::GrayTarga, 1, {"walk0001.tga"}},
        {ExportFormat::DrawingSequence, 3, {"walk1.vdw", "walk2.vdw", "walk3.vdw"}},
        // Asked while the last frame is written: nothing is left to stop, the export is whole.
        {ExportFormat::TrueColorTarga,
         5,
         {"walk0001.tga", "walk0002.tga", "walk0003.tga", "walk0004.tga", "walk0005.tga"}},
    };
    for (const auto& c : cases) {
        TempDir out;
        progress.events.clear();
        // The recording progress asks to cancel once the given frame has been reported.
        progress.cancelAfterFrame = c.cancelAfter;
        CExportSettingsDlg settings;
        settings.m_strOutputPath = out.Path() + "/";
        settings.m_strSequenceName = "walk";
        settings.m_nFormat = int(c.format);
        CExportDriver driver(doc, progress, nullptr, nullptr);
        // Cancelling during the last of 5 frames leaves nothing to stop, so the export counts as
        // whole and not cancelled.
        const bool whole = c.cancelAfter == 5;
        EXPECT_EQ(driver.Export(settings), whole) << c.cancelAfter;
        EXPECT_EQ(driver.Cancelled(), !whole);

        auto expected = Progress(5);
        // "show" plus progress up to the cancelling frame; for cancelAfter 3 that is four events.
        expected.resize(std::size_t(1 + c.cancelAfter));
        expected.push_back("close");
        if (!whole) {
            // Only a real cancel reports how many of the 5 frames were written.
            expected.push_back("message Export cancelled after " + std::to_string(c.cancelAfter) +
                               " of 5 frames.");
        }
        EXPECT_EQ(progress.events, expected);
        EXPECT_EQ(out.List(), c.files);
        // Every frame written before the cancel must be complete and correct.
        for (int i = 0; i < c.cancelAfter; ++i) {
            MemorySink picture;
            ASSERT_TRUE(WriteSequencePicture(doc.GetFrame(i), c.format, picture));
            EXPECT_EQ(ReadBytes(out.Path(c.files[std::size_t(i)])), picture.Bytes())
                << c.files[std::size_t(i)];
        }
    }
}

// Files are written two at a time; those of an earlier export in the folder are only replaced in turn.
TEST_F(ExportDriver, AnEarlierExportInTheFolderIsReplacedInTurnAndKeptPastACancel) {
    MakeAnimation(5);
    // Earlier files for frames 4 and 5 hold three bytes that no real picture has.
    const std::vector<std::uint8_t> earlier{1, 2, 3};
    const std::vector<std::string> earlierNames{"walk0004.tga", "walk0005.tga"};
    // Cancelled after the first frame (the second was being written alongside), after the third (the
    // fourth was there already) and not at all.
    for (const int cancelAfter : {1, 3, 0}) {
        TempDir out;
        for (const std::string& name : earlierNames) {
            WriteBytes(out.Path(name), earlier);
        }
        progress.cancelAfterFrame = cancelAfter;
        CExportSettingsDlg settings;
        settings.m_strOutputPath = out.Path() + "/";
        settings.m_strSequenceName = "walk";
        settings.m_nFormat = int(ExportFormat::GrayTarga);
        CExportDriver driver(doc, progress, nullptr, nullptr);
        EXPECT_EQ(driver.Export(settings), cancelAfter == 0);
        // With no cancel all 5 frames are written; otherwise exactly the frames reported.
        const int written = cancelAfter == 0 ? 5 : cancelAfter;
        for (int i = 0; i < 5; ++i) {
            const std::string name = "walk000" + std::to_string(i + 1) + ".tga";
            MemorySink picture;
            ASSERT_TRUE(WriteSequencePicture(doc.GetFrame(i), ExportFormat::GrayTarga, picture));
            // Frames up to the cancel are new; an earlier file past the cancel keeps its old
            // bytes; and a file written ahead alongside the cancelled frame must not remain.
            if (i < written) {
                EXPECT_EQ(ReadBytes(out.Path(name)), picture.Bytes()) << name << " " << cancelAfter;
            } else if (std::count(earlierNames.begin(), earlierNames.end(), name) != 0) {
                EXPECT_EQ(ReadBytes(out.Path(name)), earlier) << name << " " << cancelAfter;
            } else {
                EXPECT_FALSE(std::filesystem::exists(out.Path(name))) << name << " " << cancelAfter;
            }
        }
    }
}

TEST_F(ExportDriver, ACancelledAviIsFinishedWithTheFramesWrittenAndTheWholeSoundTrack) {
    MakeAnimation(6);
    // The track comes in through Audio Load, as the user loads it.
    ScriptedFileChooser files;
    FakeWaveMapper waveOut;
    FakeClock clock;
    ScriptedEventPump events;
    // Playback services are faked so Audio Load reads the file without playing sound.
    doc.SetPlaybackServices(files, waveOut, clock, events);
    const std::vector<std::uint8_t> samples = DistinctSamples(5000);
    WriteBytes(dir.Path("track.wav"), EightBitMonoWav(11025, samples));
    // The file chooser answers Audio Load with the track just written.
    files.Then(dir.Path("track.wav"));
    doc.OnAudioLoad();
    log.Clear();
    progress.events.clear();

    progress.cancelAfterFrame = 2;
    CExportSettingsDlg settings;
    settings.m_strOutputPath = dir.Path() + "/";
    settings.m_strSequenceName = "walk";
    settings.m_nFormat = int(ExportFormat::AviVideo);
    settings.m_compVars = Codec("ffv1");
    CExportDriver driver(doc, progress, nullptr, nullptr);
    EXPECT_FALSE(driver.Export(settings));
    EXPECT_TRUE(driver.Cancelled());
    EXPECT_FALSE(settings.m_compVars.bChosen); // released
    auto expected = Progress(6);
    // "show" and the progress of frames 1 and 2, then "close" and the cancel message.
    expected.resize(3);
    expected.insert(expected.end(), {"close", "message Export cancelled after 2 of 6 frames."});
    EXPECT_EQ(progress.events, expected);

    const std::string path = dir.Path("walk.avi");
    const std::vector<ProbedStream> streams = ProbeStreams(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("codec_type"), "video");
    // Only the two frames reported before the cancel are in the finished file.
    EXPECT_EQ(streams[0].at("nb_read_frames"), "2");
    EXPECT_EQ(streams[1].at("codec_type"), "audio");
    EXPECT_EQ(streams[1].at("sample_rate"), "11025");
    std::vector<std::uint8_t> frames;
    for (int i = 0; i < 2; ++i) {
        const auto picture = TopDown(doc.GetFrame(i), 3);
        frames.insert(frames.end(), picture.begin(), picture.end());
    }
    EXPECT_EQ(DecodeVideo(path, "bgr24"), frames);
    // The whole sound track is written, not just the part under the two frames.
    EXPECT_EQ(DecodeAudio(path), samples);
}

TEST_F(ExportDriver, ACancelledAviThatCannotBeFinishedIsAFailure) {
    MakeAnimation(4);
    progress.cancelAfterFrame = 2;
    CExportSettingsDlg settings;
    settings.m_strOutputPath = dir.Path() + "/";
    settings.m_strSequenceName = "walk";
    settings.m_nFormat = int(ExportFormat::AviVideo);
    settings.m_compVars = Codec("ffv1");
    CExportDriver driver(doc, progress, nullptr, nullptr);
    ASSERT_FALSE(driver.Export(settings));
    ASSERT_TRUE(driver.Cancelled());
    // The size of a finished, cancelled two-frame AVI, used as the limit for the second run.
    const auto finished = std::filesystem::file_size(dir.Path("walk.avi"));

    // Once more with a byte too few for the finished file: its end cannot be written.
    progress.events.clear();
    // The first run released the compressor choice, so it is chosen again.
    settings.m_compVars = Codec("ffv1");
    bool exported;
    {
        // One byte short of the finished size: the frames fit but the file's end cannot be
        // written.
        FileSizeLimit full(finished - 1);
        exported = driver.Export(settings);
    }
    EXPECT_FALSE(exported);
    // When finishing fails, the result is a write failure, and the export is not reported as
    // cancelled.
    EXPECT_FALSE(driver.Cancelled());
    auto expected = Progress(4);
    expected.resize(3);
    expected.insert(expected.end(),
                    {"message " + std::string(CAviWriter::AviErrorText(CAviWriter::AviError::FileWrite)),
                     "message Problem Writing flipbook to disk", "close", "message Disk Problem in Export"});
    EXPECT_EQ(progress.events, expected);
}

// --- Settings kept for the next export -------------------------------------------------------------

TEST_F(ExportDriver, TheNextExportOffersTheConfirmedSettingsOfTheLastOne) {
    MakeAnimation(2);
    TempDir out;
    CProfile profile(dir.Path("tamblin.ini"));
    ScriptedFolderChooser folders;
    folders.Then(out.Path() + "/");
    doc.SetExportServices(&progress, &folders, &compressors, &profile);
    // The compressor chooser answers Choose Codec with ffv1 at quality 5000 and a key frame every
    // 3 frames.
    compressors.ThenChoose(Codec("ffv1", 5000, 3));
    dialogs.Then<CExportSettingsDlg>([this](CExportSettingsDlg& dlg) {
        // Nothing kept yet: the settings offered without a settings file.
        EXPECT_FALSE(dlg.m_bPathChosen);
        EXPECT_EQ(dlg.m_nFormat, int(ExportFormat::DrawingSequence));
        EXPECT_FALSE(dlg.m_compVars.bChosen);
        // The folder chooser supplies the output folder, which marks the path as chosen.
        EXPECT_TRUE(dlg.ChooseOutputPath());
        dlg.m_nFormat = int(ExportFormat::AviVideo);
        dlg.OnChooseCodec(log);
        dlg.m_strSequenceName = "walk";
        dlg.m_nStartFrame = 7;
    });
    doc.OnExport();
    ASSERT_EQ(out.List(), std::vector<std::string>{"walk.avi"});
    // The profile keeps only folder, format, codec, quality and key frames; the name "walk" and
    // start 7 are not kept.
    const std::string kept =
        "[Export]\nFolder=" + out.Path() + "/\nFormat=3\nCodec=ffv1\nQuality=5000\nKeyFrames=3\n";
    const auto file = ReadBytes(profile.GetPath());
    EXPECT_EQ(std::string(file.begin(), file.end()), kept);

    std::string ffv1Name;
    // Finds the display name the compressor list gives ffv1, which the kept setting must be
    // offered with.
    for (const AviCompressor& offered : ListAviCompressors()) {
        ffv1Name = offered.strCodec == "ffv1" ? offered.strName : ffv1Name;
    }
    // Offered again, but a dialog that is cancelled keeps nothing.
    for (int run = 0; run < 2; ++run) {
        dialogs.Then<CExportSettingsDlg>(
            [&](CExportSettingsDlg& dlg) {
                EXPECT_TRUE(dlg.m_bPathChosen);
                EXPECT_EQ(dlg.m_strOutputPath, out.Path() + "/");
                EXPECT_EQ(dlg.m_nFormat, int(ExportFormat::AviVideo));
                EXPECT_TRUE(dlg.m_compVars.bChosen);
                EXPECT_EQ(dlg.m_compVars.strCodec, "ffv1");
                EXPECT_EQ(dlg.m_compVars.strName, ffv1Name);
                EXPECT_EQ(dlg.m_compVars.lQ, 5000);
                EXPECT_EQ(dlg.m_compVars.lKey, 3);
                // The name and the first number belong to the animation, not to the settings.
                EXPECT_EQ(dlg.m_strSequenceName, "Untitled");
                EXPECT_EQ(dlg.m_nStartFrame, 1);
                dlg.m_nFormat = int(ExportFormat::GrayTarga);
                // Choose Codec starts from the kept compressor.
                dlg.OnChooseCodec(log);
            },
            IDCANCEL);
        doc.OnExport();
        // The compressor chooser was offered the kept ffv1 settings as its starting point.
        ASSERT_FALSE(compressors.offered.empty());
        EXPECT_EQ(compressors.offered.back().strCodec, "ffv1");
        EXPECT_EQ(compressors.offered.back().lQ, 5000);
        EXPECT_EQ(compressors.offered.back().lKey, 3);
    }
    const auto after = ReadBytes(profile.GetPath());
    // Cancelled dialogs leave the profile exactly as the successful export wrote it.
    EXPECT_EQ(std::string(after.begin(), after.end()), kept);
}

TEST_F(ExportDriver, KeptSettingsThatCannotBeUsedAreNotOffered) {
    MakeAnimation(1);
    // Creating and then removing the folder gives a full path that does not exist.
    const std::string gone = dir.Path("gone");
    std::filesystem::create_directory(gone);
    std::filesystem::remove(gone);
    WriteBytes(dir.Path("plain"), {1});
    // The values expected wherever a kept quality or key-frame setting is refused.
    constexpr int kQ = CompressorChoice::kDefaultQuality;
    constexpr int kKey = CompressorChoice::kDefaultKeyFrameEvery;
    const struct {
        std::string section; // the [Export] section's lines
        std::string folder;  // offered, empty for none
        int format;
        std::string codec; // offered, empty for none
        int quality;
        int keyFrames;
    } cases[] = {
        // A folder that is gone, or is not a folder or not a full path, is not offered; the rest is.
        {"Folder=" + gone + "/\nFormat=2\nCodec=ffv1\nQuality=5000\nKeyFrames=3\n", "", 2, "ffv1", 5000, 3},
        {"Folder=" + dir.Path("plain") + "\nFormat=1\n", "", 1, "", kQ, kKey},
        {"Folder=out/\n", "", 0, "", kQ, kKey},
        // A folder written by hand without its "/" gets one.
        {"Folder=" + dir.Path() + "\n", dir.Path() + "/", 0, "", kQ, kKey},
        // Numbers out of range or not numbers at all.
        {"Format=8\nCodec=ffv1\nQuality=10001\nKeyFrames=0\n", "", 0, "ffv1", kQ, kKey},
        {"Format=avi\nCodec=ffv1\nQuality=50%\nKeyFrames=-3\n", "", 0, "ffv1", kQ, kKey},
        {"Format=3x\nCodec=ffv1\nQuality=\nKeyFrames=99999999999\n", "", 0, "ffv1", kQ, kKey},
        // A compressor the writer does not offer takes its numbers with it.
        {"Format=3\nCodec=nonesuch\nQuality=5000\nKeyFrames=3\n", "", 3, "", kQ, kKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        const std::string text = "[Export]\n" + c.section;
        // Each case writes a new [Export] section and opens a new profile on it.
        WriteBytes(dir.Path("tamblin.ini"), std::vector<std::uint8_t>(text.begin(), text.end()));
        CProfile profile(dir.Path("tamblin.ini"));
        doc.SetExportServices(&progress, nullptr, &compressors, &profile);
        bool shown = false;
        dialogs.Then<CExportSettingsDlg>(
            [&](CExportSettingsDlg& dlg) {
                shown = true;
                // The path counts as chosen only when a folder is offered.
                EXPECT_EQ(dlg.m_bPathChosen, !c.folder.empty());
                EXPECT_EQ(dlg.m_strOutputPath, c.folder);
                EXPECT_EQ(dlg.m_nFormat, c.format);
                EXPECT_EQ(dlg.m_compVars.bChosen, !c.codec.empty());
                EXPECT_EQ(dlg.m_compVars.strCodec, c.codec);
                EXPECT_EQ(dlg.m_compVars.lQ, c.quality);
                EXPECT_EQ(dlg.m_compVars.lKey, c.keyFrames);
            },
            IDCANCEL);
        doc.OnExport();
        EXPECT_TRUE(shown);
    }
}

TEST_F(ExportDriver, TheVideoQualityAndKeyFramesOfMp4AndWebmAreKeptForTheNextExport) {
    MakeAnimation(2);
    CProfile profile(dir.Path("tamblin.ini"));
    doc.SetExportServices(&progress, nullptr, &compressors, &profile);
    // Exports in the given format with its video quality and key frames filled in, under the
    // dialog's default name.
    const auto exportAs = [&](ExportFormat format, int quality, int keyFrames) {
        dialogs.Then<CExportSettingsDlg>([&, format, quality, keyFrames](CExportSettingsDlg& dlg) {
            dlg.m_bPathChosen = true;
            dlg.m_strOutputPath = dir.Path() + "/";
            dlg.m_nFormat = int(format);
            dlg.m_nVideoQuality = quality;
            dlg.m_nKeyFrameEvery = keyFrames;
        });
        doc.OnExport();
    };
    // Cancels a dialog and returns the video quality and key frames it was offered.
    const auto offered = [&] {
        std::pair<int, int> seen;
        dialogs.Then<CExportSettingsDlg>(
            [&](CExportSettingsDlg& dlg) {
                seen = {dlg.m_nVideoQuality, dlg.m_nKeyFrameEvery};
            },
            IDCANCEL);
        doc.OnExport();
        return seen;
    };
    EXPECT_EQ(offered(),
              std::pair(CExportSettingsDlg::kDefaultVideoQuality, CExportSettingsDlg::kDefaultKeyFrameEvery));
    exportAs(ExportFormat::Mp4Video, 40, 5);
    // With no name set, the title "Untitled" names the file.
    EXPECT_TRUE(std::filesystem::exists(dir.Path("Untitled.mp4")));
    EXPECT_EQ(offered(), std::pair(40, 5));
    // A format without them keeps what was kept.
    exportAs(ExportFormat::AnimatedGif, 90, 9);
    // Exporting a GIF leaves the kept MP4 numbers in place.
    EXPECT_EQ(offered(), std::pair(40, 5));
    exportAs(ExportFormat::WebmVideo, 60, 30);
    EXPECT_EQ(offered(), std::pair(60, 30));
    const auto file = ReadBytes(profile.GetPath());
    // The format is kept as its number in the enumeration, 6 for WebM here; the GIF's numbers were
    // never written.
    EXPECT_EQ(std::string(file.begin(), file.end()),
              "[Export]\nFolder=" + dir.Path() + "/\nFormat=6\nVideoQuality=60\nVideoKeyFrames=30\n");
    // Numbers out of range are not offered.
    WriteBytes(profile.GetPath(), {});
    profile.WriteProfileSection("Export", {{"VideoQuality", "101"}, {"VideoKeyFrames", "0"}});
    EXPECT_EQ(offered(),
              std::pair(CExportSettingsDlg::kDefaultVideoQuality, CExportSettingsDlg::kDefaultKeyFrameEvery));
}
