// Audio Load of 8-bit mono WAV files: the checks in order, with their messages, and what a load leaves
// behind. Files of any other kind are FFmpeg's to decode (DecodedAudioTest).
#include "PlaybackFixture.h"

#include "framework/CommandIds.h"

#include <filesystem>
#include <functional>

namespace {

// An empty message marks a case that is expected to load; the test reads its first character
// rather than comparing pointers.
constexpr const char* kLoaded = "";
constexpr const char* kBadExtension = "Invalid Audio File extension";
constexpr const char* kCannotOpen = "Could not open audio file!";
constexpr const char* kCorrupt = "Corrupt audio file!";
constexpr const char* kNoDevice = "There are no audio devices to play this sound!";
constexpr const char* kEmpty = "Empty audio file!";
constexpr const char* kDeviceWontOpen = "Could not open the audio device!";

const std::vector<std::uint8_t> kSamples = DistinctSamples(9); // odd: the data chunk has a pad byte

struct LoadCase {
    const char* name;
    const char* file;
    std::function<std::vector<std::uint8_t>()> bytes; // null: no file at all
    const char* message;                              // kLoaded when the track loads
    // A false canPlay gives no device able to play the sound, and a false canOpen makes opening
    // the device fail.
    bool canPlay = true;
    bool canOpen = true;
};

// Builds a RIFF WAVE file that holds a fmt chunk followed by a data chunk, in that order.
std::vector<std::uint8_t> Wav(std::vector<std::uint8_t> fmt, std::vector<std::uint8_t> samples = kSamples) {
    return RiffBytes().Chunk("fmt ", fmt).Chunk("data", samples).Form("WAVE");
}

// Each case gives a file name, its bytes and the one message expected. Cases with the same bytes
// but different messages pin down the order of the checks.
const LoadCase kLoadCases[] = {
    {"EightBitMono", "a.wav", [] { return Wav(FmtRecord(1, 1, 8000, 8)); }, kLoaded},
    {"AnySampleRate", "a.wav", [] { return Wav(FmtRecord(1, 1, 44100, 8)); }, kLoaded},
    {"FormatRecordWithExtraBytes", "a.wav",
     [] {
         // A format record with two bytes beyond the PCM fields still loads.
         return Wav(FmtRecord(1, 1, 11025, 8, {0, 0}));
     },
     kLoaded},
    {"OddSizedChunkBeforeTheFormat", "a.wav",
     [] {
         // The three-byte chunk gets a pad byte, so the reader must step over it to reach the fmt
         // chunk.
         return RiffBytes()
             .Chunk("LIST", {'a', 'b', 'c'})
             .Chunk("fmt ", FmtRecord(1, 1, 8000, 8))
             .Chunk("data", kSamples)
             .Form("WAVE");
     },
     kLoaded},
    {"ExtensionInCapitals", "A.WAV", [] { return Wav(FmtRecord(1, 1, 8000, 8)); }, kLoaded},
    {"ExtensionInMixedCase", "sine.Wav", [] { return Wav(FmtRecord(1, 1, 8000, 8)); }, kLoaded},
    {"OtherExtension", "a.wave", [] { return Wav(FmtRecord(1, 1, 8000, 8)); }, kBadExtension},
    {"MissingFile", "gone.wav", nullptr, kCannotOpen},
    // Not 8-bit mono WAV files: FFmpeg finds nothing in them.
    {"EmptyFile", "a.wav", [] { return std::vector<std::uint8_t>{}; }, kEmpty},
    {"NotRiff", "a.wav",
     [] { return std::vector<std::uint8_t>{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}; }, kCorrupt},
    {"RiffOfAnotherForm", "a.wav",
     [] { return RiffBytes().Chunk("fmt ", FmtRecord(1, 1, 8000, 8)).Chunk("data", kSamples).Form("AVI "); },
     kCorrupt},
    {"NoFormat", "a.wav", [] { return RiffBytes().Chunk("data", kSamples).Form("WAVE"); }, kCorrupt},
    {"FormatShorterThanThePcmRecord", "a.wav",
     [] {
         // The PCM fields take 16 bytes. Cutting the record to 14 leaves it too short to hold the
         // bits-per-sample field.
         std::vector<std::uint8_t> fmt = FmtRecord(1, 1, 8000, 8);
         fmt.resize(14);
         return Wav(fmt);
     },
     kCorrupt},
    {"FormatCutShortByTheFileEnd", "a.wav",
     [] {
         // The fmt chunk is last in the file, so dropping 6 bytes cuts into its record while its
         // header still claims the full size.
         std::vector<std::uint8_t> file = RiffBytes().Chunk("fmt ", FmtRecord(1, 1, 8000, 8)).Form("WAVE");
         file.resize(file.size() - 6);
         return file;
     },
     kCorrupt},
    {"NoDevice", "a.wav", [] { return Wav(FmtRecord(1, 1, 8000, 8)); }, kNoDevice, false},
    {"NoData", "a.wav", [] { return RiffBytes().Chunk("fmt ", FmtRecord(1, 1, 8000, 8)).Form("WAVE"); },
     kCorrupt},
    {"EmptyData", "a.wav", [] { return Wav(FmtRecord(1, 1, 8000, 8), {}); }, kEmpty},
    {"NoDeviceIsToldBeforeEmptyData", "a.wav", [] { return Wav(FmtRecord(1, 1, 8000, 8), {}); }, kNoDevice,
     false},
    {"DataCutShortByTheFileEnd", "a.wav",
     [] {
         // The data chunk's header claims 100000 bytes, but the chunk holds only nine.
         return RiffBytes()
             .Chunk("fmt ", FmtRecord(1, 1, 8000, 8))
             .Chunk("data", kSamples, 100000)
             .Form("WAVE");
     },
     kCorrupt},
    {"DataOutsideTheRiffChunk", "a.wav",
     [] {
         // The RIFF size is given as 28. That covers the WAVE form type and the 24-byte fmt chunk,
         // but not the data chunk after it.
         return RiffBytes()
             .Chunk("fmt ", FmtRecord(1, 1, 8000, 8))
             .Chunk("data", kSamples)
             .Form("WAVE", 4 + 24);
     },
     kCorrupt},
    {"DeviceWillNotOpen", "a.wav", [] { return Wav(FmtRecord(1, 1, 8000, 8)); }, kDeviceWontOpen, true,
     false},
};

} // namespace

// Each load case runs as its own named test on a fresh playback fixture.
class LoadChecks : public PlaybackFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadChecks, TellTheFirstFailureOrLoadTheTrack) {
    const LoadCase& c = GetParam();
    // The fake device is set up before the load, since the load queries and opens it.
    waveOut.canPlay = c.canPlay;
    waveOut.canOpen = c.canOpen;
    const std::string path = dir.Path(c.file);
    // A null bytes function leaves nothing at the path.
    if (c.bytes) {
        WriteBytes(path, c.bytes());
    }
    files.Then(path);
    // The scripted chooser answers the load's file dialog with path.
    doc.OnAudioLoad();

    // Exactly one audio file dialog is expected, on success and on failure alike.
    EXPECT_EQ(files.AudioAsked(), 1);
    // On success there is no message, the track holds the file's samples, the timeline is told,
    // and one device stays open.
    if (*c.message == '\0') {
        EXPECT_TRUE(prompt.Shown().empty()) << prompt.Shown().front();
        EXPECT_EQ(doc.Sound().Loaded(), 1);
        EXPECT_STREQ(doc.Sound().Path(), path.c_str());
        EXPECT_EQ(view.hints, std::vector<int>{HINT_TIMELINE});
        ASSERT_EQ(doc.Sound().SampleBytes(), int(kSamples.size()));
        EXPECT_EQ(std::vector<std::uint8_t>(doc.Sound().Samples(),
                                            doc.Sound().Samples() + doc.Sound().SampleBytes()),
                  kSamples);
        // The samples play and export as they stand.
        const SoundPcm pcm = doc.Sound().Pcm();
        EXPECT_EQ(pcm.data, doc.Sound().Samples());
        EXPECT_EQ(pcm.bytes, kSamples.size());
        EXPECT_EQ(std::make_pair(pcm.bits, pcm.channels), std::make_pair(8, 1));
        // The device was queried once, and the track's rate is the rate it asked for.
        ASSERT_EQ(waveOut.queried.size(), 1u);
        EXPECT_EQ(doc.Sound().GetSoundRate(), int(waveOut.queried[0].samplesPerSec));
        EXPECT_EQ(pcm.rate, doc.Sound().GetSoundRate());
        EXPECT_EQ(waveOut.log->devicesOpen, 1);
    } else {
        // On failure only the case's message is shown. The document is left with no track, an
        // empty path, rate -1, no view hint and no open device.
        EXPECT_EQ(prompt.Shown(), std::vector<std::string>{c.message});
        EXPECT_EQ(doc.Sound().Loaded(), 0);
        EXPECT_STREQ(doc.Sound().Path(), "");
        EXPECT_EQ(doc.Sound().GetSoundRate(), -1);
        EXPECT_TRUE(view.hints.empty());
        EXPECT_EQ(waveOut.log->devicesOpen, 0);
    }
}

// The case name becomes the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(AudioLoad, LoadChecks, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

using AudioLoad = PlaybackFixture;

TEST_F(AudioLoad, FormatBlockIsTheFileRecordAsItStands) {
    // A record with four bytes beyond the PCM fields must come back whole from FormatRecord, not
    // cut down to the PCM part.
    const std::vector<std::uint8_t> fmt = FmtRecord(1, 1, 22050, 8, {2, 0, 0xAB, 0xCD});
    LoadFile("a.wav", Wav(fmt));
    ASSERT_EQ(doc.Sound().Loaded(), 1);
    EXPECT_EQ(std::vector<std::uint8_t>(doc.Sound().FormatRecord(), doc.Sound().FormatRecord() + fmt.size()),
              fmt);
    EXPECT_EQ(doc.Sound().GetSoundRate(), 22050);
}

TEST_F(AudioLoad, PathsTooShortOrTooLongAreRefused) {
    files.Then(".wav"); // the extension alone is not a file name
    doc.OnAudioLoad();
    // One that does not fit the path buffer is refused, not cut short.
    files.Then("/" + std::string(700, 'x') + ".wav");
    doc.OnAudioLoad();
    // Each refusal shows its own message: the bare extension as a bad extension, and the overlong
    // path as a file that cannot be opened.
    EXPECT_EQ(prompt.Shown(), (std::vector<std::string>{kBadExtension, kCannotOpen}));
    EXPECT_EQ(doc.Sound().Loaded(), 0);
    EXPECT_EQ(std::string(doc.Sound().Path()), "");
}

TEST_F(AudioLoad, FolderNamedLikeAWavFileCannotBeOpened) {
    // A directory passes the extension check, so it is refused only when opening fails.
    std::filesystem::create_directory(dir.Path("folder.wav"));
    files.Then(dir.Path("folder.wav"));
    doc.OnAudioLoad();
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{kCannotOpen});
}

TEST_F(AudioLoad, CancelLeavesTheTrackAsItWas) {
    // A 100-byte track at 8000 Hz is loaded first, and its device stays open.
    ASSERT_TRUE(LoadTrack(8000, 100));
    view.hints.clear();
    doc.OnAudioLoad(); // nothing scripted: the dialog is cancelled
    EXPECT_EQ(doc.Sound().Loaded(), 1);
    EXPECT_TRUE(view.hints.empty());
    // The old device is left open.
    EXPECT_EQ(waveOut.log->devicesOpen, 1);
}

TEST_F(AudioLoad, SecondFileReplacesTheFirstOnceItsDeviceIsOpen) {
    ASSERT_TRUE(LoadTrack(8000, 8000));
    doc.PlaySoundSpan(0, 25); // the first device is playing from the first block
    waveOut.log->calls.clear();
    // The second track is loaded while the first is still playing.
    LoadFile("second.wav", EightBitMonoWav(11025, DistinctSamples(500, 7)));

    ASSERT_EQ(doc.Sound().Loaded(), 1);
    EXPECT_EQ(doc.Sound().GetSoundRate(), 11025);
    EXPECT_EQ(doc.Sound().SampleBytes(), 500);
    // The old device stops before its block goes.
    EXPECT_EQ(waveOut.log->calls, (std::vector<std::string>{"query", "open", "reset", "unprepare", "close"}));
    EXPECT_EQ(waveOut.log->devicesOpen, 1);
}

TEST_F(AudioLoad, TrackOutlivesNewAndOpen) {
    NewAnimation(64, 48);
    ASSERT_TRUE(LoadTrack(8000, 800));
    const std::string saved = dir.Path("walk.anm");
    // The track loaded before the save is still there after a new animation and a reopen of the
    // saved file, and it keeps its 800 bytes.
    ASSERT_TRUE(doc.OnSaveDocument(saved));
    NewAnimation(32, 32);
    ASSERT_TRUE(doc.OnOpenDocument(saved));
    EXPECT_EQ(doc.Sound().Loaded(), 1);
    EXPECT_EQ(doc.Sound().SampleBytes(), 800);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(AudioLoad, DocumentStopsItsDeviceBeforeFreeingTheSamples) {
    // This second document lives outside the fixture, so its destruction can be watched.
    auto other = std::make_unique<COrvaneDoc>();
    other->SetServices(prompt, dialogs, memory);
    other->SetPlaybackServices(files, waveOut, clock, events);
    WriteBytes(dir.Path("a.wav"), EightBitMonoWav(8000, DistinctSamples(8000)));
    files.Then(dir.Path("a.wav"));
    other->OnAudioLoad();
    ASSERT_EQ(other->Sound().Loaded(), 1);
    // Playing gives the device a block of this document's samples.
    other->PlaySoundSpan(3, 10);
    waveOut.log->calls.clear();
    // Destroying the document must reset, unprepare and close its device, in that order, and make
    // no other calls.
    other.reset();
    EXPECT_EQ(waveOut.log->calls, (std::vector<std::string>{"reset", "unprepare", "close"}));
}

TEST_F(AudioLoad, SoundSwitchIsGrayedWithoutATrackAndCheckedWhileOn) {
    // Reads the enabled and checked state of the Sound command.
    const auto state = [&] {
        const CCmdUI ui = doc.Commands().Query(ID_AUDIO_SOUND);
        return std::make_pair(ui.enabled, ui.checked);
    };
    EXPECT_EQ(state(), std::make_pair(false, false)); // on, but nothing to play
    // A grayed command does not run.
    EXPECT_FALSE(Run(ID_AUDIO_SOUND));
    // Audio Load and Play stay available without a track.
    EXPECT_TRUE(Enabled(ID_AUDIO_LOAD));
    EXPECT_TRUE(Enabled(ID_FRAME_PLAY));

    ASSERT_TRUE(LoadTrack(8000, 800));
    EXPECT_EQ(state(), std::make_pair(true, true));
    // Running the switch turns the sound off, and the command is then shown unchecked.
    EXPECT_TRUE(Run(ID_AUDIO_SOUND));
    EXPECT_EQ(doc.Sound().SoundOn(), 0);
    EXPECT_EQ(state(), std::make_pair(true, false));
    // Loading never turns the sound back on, and the switch does not mark the animation changed.
    ASSERT_TRUE(LoadTrack(11025, 800));
    EXPECT_EQ(doc.Sound().SoundOn(), 0);
    EXPECT_FALSE(doc.IsModified());
}
