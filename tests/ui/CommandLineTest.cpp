// The editor's command line: what the arguments ask for, what start-up does with them, and the program's
// answers to --help and --version, which need no window.
#include "WindowFixture.h"

#include "shell/CommandLine.h"
#include "shell/DisclaimerDlgData.h"
#include "shell/StartDlgData.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The table fixes the parsing rules: the first plain word is the file and later ones are ignored,
// "--" turns every following word into a file name, any unknown option leaves the file empty and
// adds one error per option, and "--version" outranks "--help" whichever comes first, while "-h"
// keeps the file.
TEST(CommandLine, ReadsTheFileAndTheOptions) {
    using Action = CommandLine::Action;
    const struct {
        std::vector<std::string> args;
        Action action;
        std::string file;
        std::vector<std::string> errors;
    } cases[] = {
        {{}, Action::Start, "", {}},
        {{"walk.anm"}, Action::Start, "walk.anm", {}},
        {{"walk.anm", "run.anm"}, Action::Start, "walk.anm", {}},
        {{"--", "-p.anm"}, Action::Start, "-p.anm", {}},
        // An option not understood opens nothing at all.
        {{"-p", "walk.anm"}, Action::Start, "", {"unknown option -p"}},
        {{"walk.anm", "--frobnicate", "-"},
         Action::Start,
         "",
         {"unknown option --frobnicate", "unknown option -"}},
        {{"--help"}, Action::Help, "", {}},
        {{"-h", "walk.anm"}, Action::Help, "walk.anm", {}},
        {{"-p", "--version"}, Action::Version, "", {"unknown option -p"}},
        {{"--version", "--help"}, Action::Version, "", {}},
        {{"--", "--help"}, Action::Start, "--help", {}},
    };
    for (const auto& c : cases) {
        const CommandLine line = CommandLine::Parse(c.args);
        // Printing the argument list labels each failed expectation with the case that produced
        // it.
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(line.action, c.action) << shown;
        EXPECT_EQ(line.file, c.file) << shown;
        EXPECT_EQ(line.errors, c.errors) << shown;
    }
}

using EditorStartUp = WindowFixture;

// The saved file exists, yet the unknown option keeps it closed, so start-up shows the disclaimer
// and then the start dialog, just as with no arguments.
TEST_F(EditorStartUp, AnUnknownOptionStartsAsWithoutArguments) {
    const std::string path = SaveAnimation("walk.anm", 3);
    dialogs.Then([](CDialogData&) { return IDOK; }); // the disclaimer
    EXPECT_FALSE(app.InitInstance({"-p", path}));    // the start dialog is cancelled
    EXPECT_EQ(dialogs.Shown(), (std::vector<int>{DisclaimerDlgData::IDD, StartDlgData::IDD}));
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_TRUE(prompt.Shown().empty());
}

namespace {

struct EditorRun {
    // A kill by SIGKILL is reported as -9.
    int status; // the exit status, or minus the signal that ended the program
    std::string out;
    std::string err;
};

// Runs the editor offscreen with `args` until it ends or its standard error holds `awaited`; a program
// still running then (waiting in its first dialog) is ended. Gives up after 30 seconds. With
// `fileSizeLimit` no file of the editor may grow past that many bytes.
EditorRun RunEditor(const std::vector<std::string>& args, const TempDir& dir, const std::string& awaited = "",
                    rlim_t fileSizeLimit = RLIM_INFINITY) {
    // argv points into the strings of `words`, which live until this function returns, long past
    // fork and execve.
    std::vector<std::string> words{TAMBLIN_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // Offscreen, with a settings folder of its own.
    std::vector<std::string> settings{"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + dir.Path()};
    std::vector<char*> envp;
    for (std::string& entry : settings) {
        envp.push_back(entry.data());
    }
    // The inherited environment is passed on without its own platform and settings entries, so the
    // child sees only the values set above.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("QT_QPA_PLATFORM=", 0) != 0 && text.rfind("XDG_CONFIG_HOME=", 0) != 0) {
            envp.push_back(*entry);
        }
    }
    envp.push_back(nullptr);
    const std::string outPath = dir.Path("stdout.txt");
    int errPipe[2];
    // Close-on-exec keeps both pipe ends out of the editor; dup2 clears that flag on descriptor 2,
    // so only the write end as standard error survives execve.
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe";
        return {-1, "", ""};
    }
    const pid_t child = fork();
    if (child == 0) {
        // The limit is set in the child only. SIGXFSZ is reset to its default so the editor does
        // not inherit an ignored disposition from the test runner, and any handling of the signal
        // is the editor's own.
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_DFL);
        // Standard output goes to a file that is read after the child ends, so only standard error
        // needs polling; setup failures end the child with status 127.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, 1) < 0 || dup2(errPipe[1], 2) < 0) {
            _exit(127);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(errPipe[1]);
    std::string err;
    bool ended = false;
    // Only empty 100 ms polls count, so 300 of them give the 30 seconds; time spent reading does
    // not count. A read of 0 means every writer of the pipe has closed, which here means the
    // editor has ended.
    for (int waited = 0; waited < 300;) {
        pollfd fd{errPipe[0], POLLIN, 0};
        if (poll(&fd, 1, 100) == 0) {
            ++waited;
            continue;
        }
        char buffer[512];
        const ssize_t n = read(errPipe[0], buffer, sizeof buffer);
        if (n <= 0) {
            ended = true;
            break;
        }
        err.append(buffer, std::size_t(n));
        if (!awaited.empty() && err.find(awaited) != std::string::npos) {
            break;
        }
    }
    // The loop also stops when the awaited text appears or time runs out, with the editor possibly
    // still in a dialog. Killing it makes the following waitpid return rather than block.
    if (!ended) {
        kill(child, SIGKILL);
    }
    close(errPipe[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    const auto bytes = ReadBytes(outPath);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw), std::string(bytes.begin(), bytes.end()), err};
}

} // namespace

// Both answers go to standard output with status 0 and nothing on standard error; "--version" wins
// even after a file argument.
TEST(EditorProgram, HelpAndVersionAnswerWithoutAWindow) {
    TempDir dir;
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--help"}, CommandLine::Usage()},
        {{"walk.anm", "--version"}, "tamblin " TAMBLIN_VERSION "\n"},
    };
    for (const auto& c : cases) {
        const EditorRun run = RunEditor(c.args, dir);
        EXPECT_EQ(run.status, 0) << c.args[0];
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
    EXPECT_NE(std::string(CommandLine::Usage()).find("Usage: tamblin [FILE.anm]"), std::string::npos);
}

// The editor goes on to its first dialog after the report, so RunEditor stops once the line
// arrives and kills it.
TEST(EditorProgram, AnUnknownOptionIsReportedOnStandardError) {
    TempDir dir;
    const EditorRun run = RunEditor({"-p", dir.Path("walk.anm")}, dir, "unknown option -p\n");
    EXPECT_NE(run.err.find("unknown option -p\n"), std::string::npos) << run.err;
}

// With a 100-byte limit only the first 100 bytes of the usage text reach the file, and the editor
// exits with status 1 instead of dying by SIGXFSZ.
TEST(EditorProgram, OutputBeyondTheFileSizeLimitFailsWithoutEndingTheEditorBySignal) {
    TempDir dir;
    const EditorRun run = RunEditor({"--help"}, dir, "", 100);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, std::string(CommandLine::Usage()).substr(0, 100));
}
