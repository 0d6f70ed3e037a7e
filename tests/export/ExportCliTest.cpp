// tamblin-cli export and codecs, run as a user would, read back with the same tools as the editor's files.
#include "export/AviReadBack.h"
#include "export/ExportTestSupport.h"
#include "support/Bytes.h"
#include "support/DocFixture.h"
#include "support/MemorySink.h"
#include "support/WaveBytes.h"

#include "export/CExportDriver.h"
#include "export/CExportSettingsDlg.h"
#include "export/SequenceWriters.h"
#include "framework/Messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
    long peakKiB = 0; // the child's peak resident memory, when run by Spawn
};

class ExportCli : public DocFixture {
protected:
    // Saves a 3-frame 12 x 5 animation as walk.anm and makes the output folder.
    void SetUp() override {
        NewAnimation(10, 5);
        MakeFrames(3, 0);
        for (int i = 0; i < 3; ++i) {
            FillAsymmetric(DocFields(doc).m_frames[i], 50 * i);
        }
        anm = dir.Path("walk.anm");
        ASSERT_TRUE(doc.OnSaveDocument(anm));
        out = dir.Path("out");
        ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    }

    Result Cli(const std::string& args) const {
        const std::string stdoutPath = dir.Path("stdout.txt");
        const std::string stderrPath = dir.Path("stderr.txt");
        const int raw = std::system(
            (std::string(TAMBLIN_CLI) + " " + args + " >" + stdoutPath + " 2>" + stderrPath).c_str());
        const auto text = [](const std::string& path) {
            const auto bytes = ReadBytes(path);
            return std::string(bytes.begin(), bytes.end());
        };
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text(stdoutPath), text(stderrPath)};
    }

    // Runs the tool as a child of its own, without a shell: standard output goes to a file, standard error
    // comes through a pipe line by line to `onLine` (given the child's id) while the child runs. The pipe
    // holds little, so a child that writes faster than the lines are read waits for the reader. With
    // `fileSizeLimit` no file of the child may grow past that many bytes; with `addressSpace` the child
    // may map no more memory than that.
    Result Spawn(const std::vector<std::string>& args, rlim_t fileSizeLimit = RLIM_INFINITY,
                 const std::function<void(const std::string&, pid_t)>& onLine = {},
                 rlim_t addressSpace = RLIM_INFINITY) const {
        std::vector<std::string> words{TAMBLIN_CLI};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        const std::string stdoutPath = dir.Path("stdout.txt");
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe";
            return {-1, "", ""};
        }
        fcntl(pipeFds[0], F_SETPIPE_SZ, 4096);
        const pid_t child = fork();
        if (child == 0) {
            // Only async-signal-safe calls until exec.
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            const rlimit space{addressSpace, addressSpace};
            setrlimit(RLIMIT_AS, &space);
            signal(SIGXFSZ, SIG_DFL);
            signal(SIGINT, SIG_DFL);
            const int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, 1) < 0 || dup2(pipeFds[1], 2) < 0) {
                _exit(127);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        std::string err;
        std::string line;
        char buffer[256];
        for (;;) {
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            for (ssize_t k = 0; k < n; ++k) {
                err += buffer[k];
                line += buffer[k];
                if (buffer[k] == '\n') {
                    if (onLine) {
                        onLine(line, child);
                    }
                    line.clear();
                }
            }
        }
        close(pipeFds[0]);
        int raw = 0;
        rusage usage{};
        wait4(child, &raw, 0, &usage);
        const auto bytes = ReadBytes(stdoutPath);
        // A child ended by a signal shows as minus the signal's number.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw), std::string(bytes.begin(), bytes.end()),
                err, usage.ru_maxrss};
    }

    std::vector<std::string> OutFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string anm;
    std::string out;
};

const std::string kProgress3 = "Exporting frame 1 of 3 (0%)\n"
                               "Exporting frame 2 of 3 (33%)\n"
                               "Exporting frame 3 of 3 (66%)\n";

} // namespace

TEST_F(ExportCli, WritesTheSameFilesAsTheEditor) {
    const struct {
        const char* format;
        ExportFormat exportFormat;
        std::vector<std::string> files;
    } cases[] = {
        {"vdw", ExportFormat::DrawingSequence, {"walk1.vdw", "walk2.vdw", "walk3.vdw"}},
        {"gray", ExportFormat::GrayTarga, {"walk0001.tga", "walk0002.tga", "walk0003.tga"}},
        {"color", ExportFormat::TrueColorTarga, {"walk0001.tga", "walk0002.tga", "walk0003.tga"}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        // The name defaults to the file's; the folder may come without its "/".
        const Result r = Cli("export " + anm + " --format " + c.format + " --folder " + out);
        EXPECT_EQ(r.status, 0) << c.format << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, kProgress3);
        ASSERT_EQ(OutFiles(), c.files) << c.format;
        for (int i = 0; i < 3; ++i) {
            MemorySink expected;
            ASSERT_TRUE(WriteSequencePicture(doc.GetFrame(i), c.exportFormat, expected));
            EXPECT_EQ(ReadBytes(out + "/" + c.files[std::size_t(i)]), expected.Bytes())
                << c.files[std::size_t(i)];
        }
    }
}

TEST_F(ExportCli, StartNumberAndNameNameTheFiles) {
    const Result r = Cli("export " + anm + " --format gray --folder " + out + "/ --name run --start 9998");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"run10000.tga", "run9998.tga", "run9999.tga"}));
    EXPECT_EQ(DecodeTarga(out + "/run10000.tga", "gray"), TopDown(doc.GetFrame(2)));
}

TEST_F(ExportCli, RefusesWhatTheDialogRefusesWithItsWords) {
    const struct {
        std::string args;
        std::string err;
    } cases[] = {
        {"--format gray", std::string(CExportSettingsDlg::kSelectOutputPath) + "\n"},
        {"--format gray --folder " + out + " --name walk2",
         std::string(CExportSettingsDlg::kOnlyLetters) + "\n"},
        {"--format vdw --folder " + out + " --start 10000", "Please enter an integer between 0 and 9999.\n"},
        {"--format vdw --folder " + out + " --start x", "Please enter an integer.\n"},
        {"--format gray --folder " + out + " --name abcdefghijklmnopqrstuvwxyz",
         "Please enter no more than 25 characters.\n"},
        {"--format avi --folder " + out, std::string(CExportSettingsDlg::kChooseCompressor) + "\n"},
    };
    for (const auto& c : cases) {
        const Result r = Cli("export " + anm + " " + c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
    EXPECT_TRUE(OutFiles().empty());
    EXPECT_EQ(Cli("export " + dir.Path("missing.anm") + " --format gray --folder " + out).err,
              "Failed to open document.\n");
    for (const std::string& args : std::vector<std::string>{
             "--format tiff --folder " + out, "--folder " + out, "--format gray --fast 1",
             "--format avi --codec ffv1 --quality 101 --folder " + out,
             "--format mp4 --rate 0 --folder " + out, "--format gif --rate 101 --folder " + out,
             "--format avi --rate x --codec ffv1 --folder " + out,
             "--format mp4 --keyframes 0 --folder " + out}) {
        EXPECT_EQ(Cli("export " + anm + " " + args).status, 2) << args;
    }
}

TEST_F(ExportCli, AFolderThatCannotBeWrittenFailsWithTheWritersMessages) {
    const std::string missing = dir.Path("missing") + "/";
    const Result r = Cli("export " + anm + " --format color --folder " + missing);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Exporting frame 1 of 3 (0%)\n" + WriteErrorMessage(missing + "walk0001.tga") + "\n" +
                         CExportDriver::kDiskProblem + "\n");
}

TEST_F(ExportCli, AviWithAChosenEncoder) {
    const Result r = Cli("export " + anm + " --format avi --folder " + out + " --name take --codec ffv1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, kProgress3);
    ASSERT_EQ(OutFiles(), std::vector<std::string>{"take.avi"});
    std::vector<std::uint8_t> frames;
    for (int i = 0; i < 3; ++i) {
        const auto picture = TopDown(doc.GetFrame(i), 1);
        frames.insert(frames.end(), picture.begin(), picture.end());
    }
    EXPECT_EQ(CommandOutput("ffmpeg -v error -i '" + out + "/take.avi' -f rawvideo -pix_fmt gray -"), frames);
    EXPECT_EQ(
        CommandText("ffprobe -v error -show_entries stream=r_frame_rate -of csv=p=0 '" + out + "/take.avi'"),
        "25/1\n");

    // Microsoft Video 1 cannot take 12 x 5: the writer's text, then the driver's.
    const Result refused = Cli("export " + anm + " --format avi --folder " + out + " --codec msvideo1");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "The system does not support the required compression\n"
                           "Unable to create an avi flipbook file\n");
}

TEST_F(ExportCli, AviWithASoundTrackLoadedAsAudioLoadDoes) {
    // An 8-bit mono PCM WAV file at 8000 samples per second.
    std::vector<std::uint8_t> samples(1234);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        samples[k] = std::uint8_t(k * 7);
    }
    const auto le32 = [](std::uint32_t v) {
        return std::vector<std::uint8_t>{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                         std::uint8_t(v >> 24)};
    };
    std::vector<std::uint8_t> wav{'R', 'I', 'F', 'F'};
    const auto append = [&wav](const std::vector<std::uint8_t>& bytes) {
        wav.insert(wav.end(), bytes.begin(), bytes.end());
    };
    append(le32(4 + 8 + 16 + 8 + std::uint32_t(samples.size())));
    append({'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    append(le32(16));
    append({1, 0, 1, 0});
    append(le32(8000));
    append(le32(8000));
    append({1, 0, 8, 0, 'd', 'a', 't', 'a'});
    append(le32(std::uint32_t(samples.size())));
    append(samples);
    const std::string track = dir.Path("voice.wav");
    WriteBytes(track, wav);

    const Result r =
        Cli("export " + anm + " --format avi --folder " + out + " --codec ffv1 --sound " + track);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string avi = out + "/walk.avi";
    EXPECT_EQ(CommandText("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate "
                          "-of csv=p=0 '" +
                          avi + "'"),
              "pcm_u8,8000\n");
    EXPECT_EQ(CommandOutput("ffmpeg -v error -i '" + avi + "' -map 0:a -f u8 -"), samples);

    // A track Audio Load refuses stops the export before anything is written, with Audio Load's words.
    WriteBytes(dir.Path("notes.txt"), wav);
    const struct {
        std::string track;
        std::string err;
    } refused[] = {{dir.Path("notes.txt"), "Invalid Audio File extension\n"},
                   {dir.Path("missing.wav"), "Could not open audio file!\n"}};
    for (const auto& c : refused) {
        std::filesystem::remove(avi);
        const Result bad =
            Cli("export " + anm + " --format avi --folder " + out + " --codec ffv1 --sound " + c.track);
        EXPECT_EQ(bad.status, 1) << c.track;
        EXPECT_EQ(bad.err, c.err);
        EXPECT_TRUE(OutFiles().empty());
    }
}

TEST_F(ExportCli, AnMp3TrackGoesIntoAviAsSixteenBitPcmAndIntoMp4AndWebm) {
    const std::string track = dir.Path("voice.mp3");
    const std::string make =
        "ffmpeg -v error -y -f lavfi -i 'aevalsrc=0.5*sin(440*2*PI*t)|0.3*sin(660*2*PI*t)"
        ":s=22050:d=0.5' '" +
        track + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const Result r =
        Cli("export " + anm + " --format avi --folder " + out + " --codec ffv1 --sound " + track);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string avi = out + "/walk.avi";
    EXPECT_EQ(CommandText(
                  "ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels "
                  "-of csv=p=0 '" +
                  avi + "'"),
              "pcm_s16le,22050,2\n");
    EXPECT_TRUE(CommandOutput("ffmpeg -v error -i '" + avi + "' -map 0:a -f s16le -") ==
                CommandOutput("ffmpeg -v error -i '" + track + "' -f s16le -"));
    // The same track into MP4 and WebM: stereo AAC and Opus as long as the track, within one audio frame.
    const double trackSeconds =
        double(CommandOutput("ffmpeg -v error -i '" + track + "' -ac 1 -ar 48000 -f s16le -").size()) / 2 / 48000;
    const struct {
        const char* format;
        const char* codec;
    } videos[] = {{"mp4", "aac"}, {"webm", "opus"}};
    for (const auto& v : videos) {
        const Result rv = Cli("export " + anm + " --format " + v.format + " --folder " + out + " --sound " + track);
        ASSERT_EQ(rv.status, 0) << rv.err;
        const std::string file = out + "/walk." + v.format;
        EXPECT_EQ(CommandText("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,channels -of csv=p=0 '" +
                              file + "'"),
                  std::string(v.codec) + ",2\n");
        const auto decoded = CommandOutput("ffmpeg -v error -i '" + file + "' -map 0:a -ac 1 -ar 48000 -f s16le -");
        EXPECT_NEAR(double(decoded.size()) / 2 / 48000, trackSeconds, 1024.0 / 48000) << v.format;
    }
}

TEST_F(ExportCli, CodecsListsTheChoosersEncodersMicrosoftVideo1First) {
    const Result r = Cli("codecs");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("msvideo1\tMicrosoft Video 1\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nffv1\t"), std::string::npos);
}

TEST_F(ExportCli, AFileSizeLimitEndsWithTheProgramsMessagesAndAFailingStatus) {
    // The files outgrow the limit at once: the write fails as on a full disk, and the tool says so.
    const struct {
        std::vector<std::string> args;
        std::string endOfErr;
    } cases[] = {
        {{"--format", "gray"},
         WriteErrorMessage(out + "/walk0001.tga") + "\n" + CExportDriver::kDiskProblem + "\n"},
        {{"--format", "avi", "--codec", "rawvideo"},
         std::string(CExportDriver::kProblemWritingFlipbook) + "\n" + CExportDriver::kDiskProblem + "\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"export", anm, "--folder", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = Spawn(args, 40);
        EXPECT_EQ(r.status, 1) << c.args[1];
        ASSERT_GE(r.err.size(), c.endOfErr.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - c.endOfErr.size()), c.endOfErr) << r.err;
    }
}

TEST_F(ExportCli, AnInterruptEndsTheExportAfterTheFrameBeingWrittenWithAValidAvi) {
    constexpr int kFrames = 400;
    MakeFrames(kFrames, 0);
    const std::string longAnm = dir.Path("long.anm");
    ASSERT_TRUE(doc.OnSaveDocument(longAnm));
    std::vector<std::uint8_t> samples(4000);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        samples[k] = std::uint8_t(k * 3);
    }
    const std::string track = dir.Path("voice.wav");
    WriteBytes(track, EightBitMonoWav(8000, samples));

    // Ctrl+C once the second frame is under way; the tool cannot run far ahead of the lines read.
    bool sent = false;
    const Result r =
        Spawn({"export", longAnm, "--format", "avi", "--folder", out, "--codec", "ffv1", "--sound", track},
              RLIM_INFINITY, [&sent](const std::string& line, pid_t child) {
                  if (!sent && line.rfind("Exporting frame 2 of 400 ", 0) == 0) {
                      sent = kill(child, SIGINT) == 0;
                  }
              });
    ASSERT_TRUE(sent);
    EXPECT_EQ(r.status, 130);
    std::smatch match;
    ASSERT_TRUE(
        std::regex_search(r.err, match, std::regex("Export cancelled after (\\d+) of 400 frames\\.\n$")))
        << r.err;
    const int written = std::stoi(match[1]);
    EXPECT_GE(written, 2);
    EXPECT_LT(written, kFrames);
    // The frames written are the frames whose progress was shown, and nothing else was said.
    std::string progress;
    for (int i = 0; i < written; ++i) {
        progress +=
            CExportDriver::ProgressText(i + 1, kFrames) + " (" + std::to_string(i * 100 / kFrames) + "%)\n";
    }
    EXPECT_EQ(r.err, progress + match[0].str());

    // A finished file: every frame written is there, and so is the whole sound track.
    const std::string avi = out + "/long.avi";
    const std::vector<ProbedStream> streams = ProbeStreams(avi);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("codec_type"), "video");
    EXPECT_EQ(streams[0].at("nb_read_frames"), std::to_string(written));
    EXPECT_EQ(streams[1].at("codec_type"), "audio");
    EXPECT_EQ(DecodeAudio(avi), samples);
    const auto picture = TopDown(doc.GetFrame(written - 1), 1);
    const auto video = CommandOutput("ffmpeg -v error -i '" + avi + "' -f rawvideo -pix_fmt gray -");
    ASSERT_EQ(video.size(), picture.size() * std::size_t(written));
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), video.end() - std::ptrdiff_t(picture.size())));
}

TEST_F(ExportCli, PngMp4WebmAndGifAtTheGivenRate) {
    const std::string track = dir.Path("voice.wav");
    WriteBytes(track, EightBitMonoWav(8000, std::vector<std::uint8_t>(4000, 200)));
    const struct {
        const char* format;
        std::vector<std::string> files;
        std::string video; // codec and frame count as ffprobe reads them
        std::string rate;  // a video's frame rate (ffprobe only guesses one for pictures and GIF)
        std::string sound; // the sound stream's codec, if any
    } cases[] = {
        {"png", {"walk0001.png", "walk0002.png", "walk0003.png"}, "png,1", "", ""},
        {"avi", {"walk.avi"}, "ffv1,3", "12/1", "pcm_u8"},
        {"mp4", {"walk.mp4"}, "h264,3", "12/1", "aac"},
        {"webm", {"walk.webm"}, "vp9,3", "12/1", "opus"},
        {"gif", {"walk.gif"}, "gif,3", "", ""},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        const Result r = Cli("export " + anm + " --format " + c.format + " --folder " + out +
                             " --rate 12 --codec ffv1 --sound " + track);
        EXPECT_EQ(r.status, 0) << c.format << r.err;
        EXPECT_EQ(r.err, kProgress3) << c.format;
        ASSERT_EQ(OutFiles(), c.files) << c.format;
        const std::string first = out + "/" + c.files[0];
        const std::string probe =
            "ffprobe -v error -count_frames -select_streams v -of csv=p=0 -show_entries ";
        EXPECT_EQ(CommandText(probe + "stream=codec_name,nb_read_frames '" + first + "'"), c.video + "\n")
            << c.format;
        if (!c.rate.empty()) {
            EXPECT_EQ(CommandText(probe + "stream=r_frame_rate '" + first + "'"), c.rate + "\n") << c.format;
        }
        EXPECT_EQ(
            CommandText("ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 '" +
                        first + "'"),
            c.sound.empty() ? "" : c.sound + "\n")
            << c.format;
    }

    // The newer formats take digits, '-' and '_' in the name, and nothing else.
    EXPECT_EQ(Cli("export " + anm + " --format mp4 --folder " + out + " --name take_2-b").status, 0);
    EXPECT_TRUE(std::filesystem::exists(out + "/take_2-b.mp4"));
    const Result refused = Cli("export " + anm + " --format webm --folder " + out + " --name take.2");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, std::string(CExportSettingsDlg::kNameCharacters) + "\n");
}

TEST_F(ExportCli, FormatsListsEveryFormatWithWhatItCarries) {
    const Result r = Cli("formats");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> names;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        names.push_back(line.substr(0, line.find('\t')));
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
        EXPECT_EQ(line.find("not available"), std::string::npos) << line;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"vdw", "gray", "color", "avi", "png", "mp4", "webm", "gif"}));
    EXPECT_NE(r.out.find("mp4\tNAME.mp4\tMP4 video: H.264 (yuv420p), frame rate, AAC sound\n"),
              std::string::npos);
}

// The tool reads the animation a frame at a time: a file cut short inside its third frame stops the
// export there with Open's message, the pictures written staying, and a failing status.
TEST_F(ExportCli, AFileCutShortStopsTheStreamedExportWhereItEnds) {
    Bytes file;
    file.I32({4, 0, 0, 12, 5, 0, 0, 9});
    for (int i = 0; i < 4; ++i) {
        file.I32({12, 5}).Run(std::uint8_t(40 * i), 60);
    }
    file.DefaultBrushes();
    std::vector<std::uint8_t> cut = file.Get();
    cut.resize(32 + 2 * 13 + 6); // two whole frame records, then part of the third
    WriteBytes(anm, cut);
    const Result r = Cli("export " + anm + " --format gray --folder " + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Exporting frame 1 of 4 (0%)\nExporting frame 2 of 4 (25%)\nExporting frame 3 of 4 (50%)\n" +
                         std::string(msg::kUnexpectedFileFormat) + "\n");
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"walk0001.tga", "walk0002.tga"}));
    // Brush records that Open refuses come after every frame: the pictures are all written, the
    // status still fails.
    std::vector<std::uint8_t> badBrushes = file.Get();
    badBrushes[badBrushes.size() - 8] = 99; // the last brush 99 pixels wide
    WriteBytes(anm, badBrushes);
    const Result r2 = Cli("export " + anm + " --format gray --folder " + out);
    EXPECT_EQ(r2.status, 1);
    EXPECT_EQ(r2.err.substr(r2.err.rfind('(')), "(75%)\n" + std::string(msg::kUnexpectedFileFormat) + "\n");
    EXPECT_EQ(OutFiles().size(), 4u);
}

// Picture sequences are written two files at a time, the second writer taking its frames from the reader's
// ring too, as far ahead as the ring holds them: frames of 1448 x 1448 leave four buffers, small ones eight.
TEST_F(ExportCli, TwoWritersTakeTheirFramesFromTheReadersRingAndStopTogether) {
    const struct { int width, height, count; } cases[] = {{1448, 1448, 12}, {64, 48, 40}};
    for (const auto& c : cases) {
        Bytes file;
        file.I32({c.count, 0, 0, c.width, c.height, 0, 0, 9});
        for (int i = 0; i < c.count; ++i) {
            file.I32({c.width, c.height}).Run(std::uint8_t(1 + 5 * i), std::uint32_t(c.width * c.height));
        }
        file.DefaultBrushes();
        WriteBytes(anm, file.Get());
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        const Result r = Cli("export " + anm + " --format gray --folder " + out);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto header = SequenceHeader(ExportFormat::GrayTarga, c.width, c.height);
        const auto name = [](int i) {
            const std::string number = std::to_string(i + 1);
            return "walk" + std::string(4 - number.size(), '0') + number + ".tga";
        };
        for (int i = 0; i < c.count; ++i) {
            std::vector<std::uint8_t> expected(header.begin(), header.end());
            expected.resize(header.size() + std::size_t(c.width) * std::size_t(c.height),
                            std::uint8_t(1 + 5 * i));
            EXPECT_TRUE(ReadBytes(out + "/" + name(i)) == expected) << c.width << " " << i;
        }
        // A folder in the place of the seventh file stops the export there; what the second writer wrote
        // ahead goes.
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out + "/" + name(6));
        const Result stopped = Cli("export " + anm + " --format gray --folder " + out);
        EXPECT_EQ(stopped.status, 1);
        std::vector<std::string> kept;
        for (int i = 0; i <= 6; ++i) {
            kept.push_back(name(i));
        }
        EXPECT_EQ(OutFiles(), kept) << c.width;
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// 200 frames of 1448 x 1152, 318 MiB of pictures, exported by a tool allowed 256 MiB of address space
// (the libraries alone take some 200).
TEST_F(ExportCli, AnAnimationLargerThanTheMemoryAllowedExports) {
    Bytes file;
    file.I32({200, 0, 0, 1448, 1152, 0, 0, 9});
    for (int i = 0; i < 200; ++i) {
        file.I32({1448, 1152}).Run(std::uint8_t(i), 1448 * 1152);
    }
    file.DefaultBrushes();
    WriteBytes(anm, file.Get());
    const Result r = Spawn({"export", anm, "--format", "png", "--folder", out}, RLIM_INFINITY, {}, rlim_t(256) << 20);
    EXPECT_EQ(r.status, 0) << r.err.substr(r.err.size() > 300 ? r.err.size() - 300 : 0);
    EXPECT_EQ(OutFiles().size(), 200u);
}

// FFmpeg's encoders keep a zeroed packet buffer for the worst case (FFV1's: 148 bytes a pixel, one for
// each encoder side by side), of which an export holds in memory only the pages written; its
// frame-threaded encoders hold an encoder and copies of the picture for each thread, which large pictures
// are not given.
TEST_F(ExportCli, VideoExportsHoldLittleOfTheEncodersWorstCases) {
    struct Case {
        const char* codec;
        int width, height;
        long peakKiB;
    };
    for (const Case c : {Case{"ffv1", 724, 576, 64 << 10}, Case{"ffv1", 1448, 1152, 96 << 10},
                         Case{"mjpeg", 1448, 1152, 96 << 10}}) {
        Bytes file;
        file.I32({30, 0, 0, c.width, c.height, 0, 0, 9});
        for (int i = 0; i < 30; ++i) {
            file.I32({c.width, c.height})
                .Run(255, c.width * (c.height - 8))
                .Run(std::uint8_t(i * 8), c.width * 8);
        }
        file.DefaultBrushes();
        WriteBytes(anm, file.Get());
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        const Result r = Spawn({"export", anm, "--format", "avi", "--codec", c.codec, "--folder", out});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_LE(r.peakKiB, c.peakKiB) << c.codec << " " << c.width;
        EXPECT_EQ(OutFiles(), std::vector<std::string>{"walk.avi"}) << c.codec << " " << c.width;
    }
}
#endif
