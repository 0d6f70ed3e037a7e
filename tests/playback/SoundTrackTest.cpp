// A sound track made from a format record and samples, as the timeline and export tests set one up.
#include "PlaybackFixture.h"

#include "playback/SoundTrack.h"

#include <algorithm>

namespace {

struct InstallCase {
    const char* name;
    std::vector<std::uint8_t> format;
    int sampleBytes;
    int rate; // 0: refused
};

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

const InstallCase kInstallCases[] = {
    {"PcmRecord", FmtRecord(1, 1, 11025, 8), 300, 11025},
    {"LongerRecord", FmtRecord(1, 1, 22050, 8, {2, 0, 0xAB, 0xCD}), 1, 22050},
    // Whoever reads the track judges its kind: export refuses this one with its own message.
    {"AnyKindOfSound", FmtRecord(3, 2, 44100, 16), 40, 44100},
    {"RecordShorterThanThePcmFields", Cut(FmtRecord(1, 1, 8000, 8), 15), 300, 0},
    {"NoRecord", {}, 300, 0},
    {"NoSamples", FmtRecord(1, 1, 8000, 8), 0, 0},
    {"NegativeCount", FmtRecord(1, 1, 8000, 8), -1, 0},
};

} // namespace

class InstallChoice : public PlaybackFixture, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(InstallChoice, ReplacesTheTrackOnceItsDeviceHasStopped) {
    const InstallCase& c = GetParam();
    ASSERT_TRUE(LoadTrack(8000, 8000));
    doc.PlaySoundSpan(0, 25); // the device is playing from the loaded samples
    waveOut.log->calls.clear();
    const std::vector<std::uint8_t> samples = DistinctSamples(std::size_t(std::max(c.sampleBytes, 0)), 3);

    const bool installed =
        DocFields(doc).m_sound.Install(c.format.data(), c.format.size(), samples.data(), c.sampleBytes);

    // Taken or refused, the old track is gone, its device stopped before its samples were freed.
    EXPECT_EQ(waveOut.log->calls, (std::vector<std::string>{"reset", "unprepare", "close"}));
    EXPECT_EQ(waveOut.log->devicesOpen, 0);
    const SoundTrack& sound = doc.Sound();
    EXPECT_EQ(installed, c.rate != 0);
    if (installed) {
        EXPECT_EQ(sound.Loaded(), 1);
        EXPECT_EQ(sound.GetSoundRate(), c.rate);
        EXPECT_EQ(std::vector<std::uint8_t>(sound.FormatRecord(), sound.FormatRecord() + sound.FormatBytes()),
                  c.format);
        ASSERT_EQ(sound.SampleBytes(), c.sampleBytes);
        EXPECT_NE(sound.Samples(), samples.data()); // a copy of its own
        EXPECT_EQ(std::vector<std::uint8_t>(sound.Samples(), sound.Samples() + sound.SampleBytes()), samples);
    } else {
        EXPECT_EQ(sound.Loaded(), 0);
        EXPECT_EQ(sound.GetSoundRate(), -1);
        EXPECT_EQ(sound.FormatRecord(), nullptr);
        EXPECT_EQ(sound.Samples(), nullptr);
        EXPECT_EQ(sound.SampleBytes(), 0);
    }
    // Without a device nothing plays, and the switch stays as it was.
    doc.PlaySoundSpan(0, 1);
    EXPECT_EQ(waveOut.log->calls.size(), 3u);
    EXPECT_EQ(sound.SoundOn(), 1);
}

INSTANTIATE_TEST_SUITE_P(SoundTrack, InstallChoice, ::testing::ValuesIn(kInstallCases),
                         [](const auto& info) { return std::string(info.param.name); });
