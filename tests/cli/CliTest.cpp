/*
 * Runs the built command-line program as a child shell process and checks its exit status,
 * standard output and standard error, mostly against animations saved by the document fixture.
 * RunCli sends both streams to files in the test's temporary folder and reads them back, so each
 * test sees exactly what the program printed. The cases cover info, export, new, help and version
 * output. They also check that help goes to standard output and usage errors to standard error,
 * and that the video libraries are loaded only by the commands that need them.
 */
#include "support/Bytes.h"
#include "support/DocFixture.h"

#include "framework/Messages.h"

#include <sys/wait.h>

namespace {

// Outcome of one run: the exit status, or -1 when the process did not exit normally, and the full
// text printed on each stream.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// `environment` goes before the command: "NAME=value ".
Result RunCli(const std::string& args, const TempDir& dir, const std::string& environment = "") {
    const std::string out = dir.Path("stdout.txt");
    const std::string err = dir.Path("stderr.txt");
    // The whole line goes through the shell, so any argument holding spaces or shell characters
    // would need quoting by the caller; each run overwrites the same two capture files.
    const int raw =
        std::system((environment + std::string(TAMBLIN_CLI) + " " + args + " >" + out + " 2>" + err).c_str());
    const auto text = [](const std::string& path) {
        const auto bytes = ReadBytes(path);
        return std::string(bytes.begin(), bytes.end());
    };
    // WIFEXITED is false when the program was ended by a signal, and reporting -1 then keeps such
    // a crash from matching any expected status.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text(out), text(err)};
}

} // namespace

using Cli = DocFixture;

TEST_F(Cli, InfoPrintsTheFileAsWritten) {
    NewAnimation(720, 576);
    MakeFrames(3, 0);
    ASSERT_TRUE(doc.OnSaveDocument(dir.Path("walk.anm")));
    const Result r = RunCli("info " + dir.Path("walk.anm"), dir);
    EXPECT_EQ(r.status, 0);
    // The requested width of 720 comes back as 724, and each brush prints as size/hardness, the
    // pairs the brush dialog test below also sees for brush 3.
    EXPECT_EQ(r.out, "frames: 3\n"
                     "size: 724x576\n"
                     "current: 0\n"
                     "eraser: 0\n"
                     "brush: 0\n"
                     "eraser brush: 9\n"
                     "brushes: 2/20 3/20 4/20 5/20 6/20 5/0 10/0 15/0 20/0 25/0\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, InfoOnABadFilePrintsTheProgramsMessage) {
    // The 32-bit value at offset 0 is the frame count, here 0, which the loader refuses;
    // missing.anm instead fails when it is opened.
    WriteBytes(dir.Path("bad.anm"), Bytes().I32({0, 0, 0, 4, 1, 0, 0, 9}));
    const struct {
        std::string file;
        std::string message;
    } cases[] = {{"bad.anm", msg::kUnexpectedFileFormat}, {"missing.anm", msg::kFailedToOpenDocument}};
    for (const auto& c : cases) {
        const Result r = RunCli("info " + dir.Path(c.file), dir);
        // Both failures exit with 1, not the usage status 2, and print only the program's own
        // message.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message + "\n");
    }
}

TEST_F(Cli, FfmpegIsLoadedOnlyForTheCommandsThatUseIt) {
    NewAnimation(720, 576);
    MakeFrames(3, 0);
    ASSERT_TRUE(doc.OnSaveDocument(dir.Path("walk.anm")));
    // The loader names each library it loads when asked to.
    const struct {
        std::string args;
        bool loadsFfmpeg;
    } cases[] = {
        {"info " + dir.Path("walk.anm"), false},
        {"export " + dir.Path("walk.anm") + " --format gray --folder " + dir.Path(), false},
        {"export " + dir.Path("walk.anm") + " --format png --folder " + dir.Path(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // LD_DEBUG=libs makes the dynamic loader report on standard error, which is why the check
        // below searches r.err for libavcodec.
        const Result r = RunCli(c.args, dir, "LD_DEBUG=libs ");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("libavcodec") != std::string::npos, c.loadsFfmpeg);
    }
    // The PNG export must have written more than the 8-byte PNG signature.
    EXPECT_GT(ReadBytes(dir.Path("walk0003.png")).size(), 8u);
}

TEST_F(Cli, HelpAndUsage) {
    const Result help = RunCli("--help", dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("info FILE.anm"), std::string::npos);
    // Any unknown command must fail; its exact status is checked in the usage table below.
    EXPECT_NE(RunCli("frobnicate", dir).status, 0);
}

TEST_F(Cli, VersionIsTheBuildsVersion) {
    const Result version = RunCli("--version", dir);
    EXPECT_EQ(version.status, 0);
    // TAMBLIN_VERSION must expand to a string literal for this concatenation to compile.
    EXPECT_EQ(version.out, "tamblin-cli " TAMBLIN_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST_F(Cli, EachCommandsHelpGoesToStandardOutputAndBadUsageToStandardError) {
    const struct {
        std::string args;
        int status;
        std::string usage; // the start of the usage text, on standard output for 0, standard error for 2
    } cases[] = {
        {"info --help", 0, "Usage: tamblin-cli info FILE.anm\n"},
        {"info -h", 0, "Usage: tamblin-cli info FILE.anm\n"},
        {"export --help", 0, "Usage: tamblin-cli export FILE.anm"},
        {"export walk.anm --format gray --help", 0, "Usage: tamblin-cli export FILE.anm"},
        {"codecs --help", 0, "Usage: tamblin-cli codecs\n"},
        {"", 2, "Usage: tamblin-cli COMMAND"},
        {"frobnicate", 2, "Usage: tamblin-cli COMMAND"},
        {"info", 2, "Usage: tamblin-cli info FILE.anm\n"},
        {"info a.anm b.anm", 2, "Usage: tamblin-cli info FILE.anm\n"},
        {"info --frames a.anm", 2, "Usage: tamblin-cli info FILE.anm\n"},
        {"export", 2, "Usage: tamblin-cli export FILE.anm"},
        {"export a.anm b.anm --format gray", 2, "Usage: tamblin-cli export FILE.anm"},
        {"codecs all", 2, "Usage: tamblin-cli codecs\n"},
        {"new --help", 0, "Usage: tamblin-cli new OUT.anm"},
        {"new", 2, "Usage: tamblin-cli new OUT.anm"},
        {"new a.anm --frames 3", 2, "Usage: tamblin-cli new OUT.anm"},
        {"formats --help", 0, "Usage: tamblin-cli formats\n"},
        {"formats all", 2, "Usage: tamblin-cli formats\n"},
    };
    for (const auto& c : cases) {
        const Result r = RunCli(c.args, dir);
        EXPECT_EQ(r.status, c.status) << c.args;
        // rfind from position 0 can only match at the start, so this checks that the chosen stream
        // begins with the usage text.
        EXPECT_EQ((c.status == 0 ? r.out : r.err).rfind(c.usage, 0), 0u) << c.args;
        // The other stream must stay empty, so help never reaches standard error and usage errors
        // never reach standard output.
        EXPECT_EQ(c.status == 0 ? r.err : r.out, "") << c.args;
    }
}

// New makes an animation of pictures, sized after the first unless told, and saves it as the editor does.
TEST_F(Cli, NewMakesAnAnimationOfPictures) {
    // ffmpeg's lavfi source makes one black and one white 30 x 20 picture; the test needs ffmpeg
    // on the path.
    ASSERT_EQ(std::system(
                  ("ffmpeg -v error -f lavfi -i color=c=black:s=30x20 -frames:v 1 " + dir.Path("b2.png") +
                   " && ffmpeg -v error -f lavfi -i color=c=white:s=30x20 -frames:v 1 " + dir.Path("b10.png"))
                      .c_str()),
              0);
    struct Case {
        std::string args;
        std::string info; // the first two lines of info
    };
    // The 30-wide pictures give a 32-wide animation, while --size 100x50 gives 104; when --size
    // comes with a picture, as in the last case, the given size wins: 12 x 8 rather than 32 x 20.
    const Case cases[] = {
        {"out.anm " + dir.Path("b10.png") + " " + dir.Path("b2.png"), "frames: 2\nsize: 32x20\n"},
        {"out.anm --size 100x50", "frames: 1\nsize: 104x50\n"},
        {"out.anm --size 8x8 --rate 10 " + dir.Path("b2.png"), "frames: 1\nsize: 12x8\n"},
    };
    for (const Case& c : cases) {
        const Result r = RunCli("new " + dir.Path(c.args), dir);
        ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
        // Only the first two lines of info are compared, so brush and other defaults do not affect
        // these cases.
        EXPECT_EQ(RunCli("info " + dir.Path("out.anm"), dir).out.substr(0, c.info.size()), c.info) << c.args;
    }
    // In name order: b2 (black) first.
    COrvaneDoc opened;
    opened.SetServices(prompt, dialogs, memory);
    // A plain character comparison would put b10 before b2, so frame 0 being black shows that the
    // numbers in the names are compared by value.
    RunCli("new " + dir.Path("out.anm") + " " + dir.Path("b10.png") + " " + dir.Path("b2.png"), dir);
    ASSERT_TRUE(opened.OnOpenDocument(dir.Path("out.anm")));
    EXPECT_EQ(opened.GetFrame(0).GetPixels()[5], 0); // the 30-pixel pictures centred in 32
    EXPECT_EQ(opened.GetFrame(1).GetPixels()[5], 255);

    const Result bad = RunCli("new " + dir.Path("x.anm") + " " + dir.Path("missing.png"), dir);
    // A missing input ends with status 1 and a message naming the file, while the zero --size
    // below is a usage error with status 2.
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "Could not import " + dir.Path("missing.png") + ": not a picture or video file.\n");
    EXPECT_EQ(RunCli("new " + dir.Path("x.anm") + " --size 0x5", dir).status, 2);
}
