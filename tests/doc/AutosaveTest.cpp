// Autosave: recovery copies of unsaved work, and finding those of a run that ended badly.
#include "support/DocFixture.h"

#include "doc/RecoveryStore.h"
#include "framework/CArchive.h"

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process id that no process has any more: a child that has ended and been waited for.
long DeadProcessId() {
    // The child leaves at once through _exit, and waitpid reaps it, so its id no longer names a
    // running process.
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return long(child);
}

} // namespace

// Each test starts with a three-frame 64 x 40 animation and a recovery folder inside the temporary
// folder.
class Autosave : public DocFixture {
protected:
    Autosave() {
        doc.Recovery().SetFolder(dir.Path("recovery"));
        NewAnimation(60, 40); // 64 x 40
        MakeFrames(3, 0);
    }
    // Draws one line of value 255 on the given frame, selecting that frame first.
    void Stroke(int frame, int x0, int y0, int x1, int y1) {
        doc.SetCurrentFrame(frame);
        doc.BeginStroke(x0, y0, 255);
        doc.ContinueStroke(x0, y0, x1, y1, 255);
        doc.EndStroke();
    }
    // What Save would write now.
    static std::vector<std::uint8_t> SavedBytes(COrvaneDoc& from) {
        std::vector<std::uint8_t> bytes;
        CArchive ar(bytes);
        // These bytes stay in memory, for comparing against the copy autosave writes.
        EXPECT_EQ(from.Serialize(ar), SerializeStatus::Done);
        return bytes;
    }
    std::vector<std::uint8_t> SavedBytes() { return SavedBytes(doc); }
    // Sorted extensions of the files in the recovery folder, or none if the folder was never made.
    std::vector<std::string> Copies() const {
        std::vector<std::string> names;
        if (std::filesystem::exists(dir.Path("recovery"))) {
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path("recovery"))) {
                names.push_back(entry.path().extension().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Path of the first .anm copy found, or an empty string when there is none.
    std::string OwnCopy() const {
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path("recovery"))) {
            if (entry.path().extension() == ".anm") {
                return entry.path().string();
            }
        }
        return {};
    }
};

TEST_F(Autosave, CopiesOnlyChangedWorkAndEqualsWhatSaveWrites) {
    // Nothing has changed since the animation was made, so no copy is started.
    EXPECT_EQ(doc.Autosave(), COrvaneDoc::AutosaveResult::Unchanged);
    Stroke(1, 5, 5, 50, 30);
    ASSERT_EQ(doc.Autosave(), COrvaneDoc::AutosaveResult::Started);
    // Finish is called before the files are read; it returns false when the copy could not be
    // written, as the next test shows.
    ASSERT_TRUE(doc.Recovery().Finish());
    // A copy is a pair: the animation bytes in .anm and a .side file describing them.
    EXPECT_EQ(Copies(), (std::vector<std::string>{".anm", ".side"}));
    EXPECT_EQ(ReadBytes(OwnCopy()), SavedBytes());
    EXPECT_EQ(doc.Autosave(), COrvaneDoc::AutosaveResult::Unchanged);

    // The next copy takes the frames left alone from the last one and encodes only the changed ones.
    Stroke(2, 40, 2, 3, 33);
    // The two undos take back the added frame and then the stroke on frame 2, and the stroke on
    // frame 0 follows.
    ASSERT_TRUE(Run(ID_FRAME_ADD));
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    Stroke(0, 1, 1, 60, 39);
    ASSERT_EQ(doc.Autosave(), COrvaneDoc::AutosaveResult::Started);
    ASSERT_TRUE(doc.Recovery().Finish());
    EXPECT_EQ(ReadBytes(OwnCopy()), SavedBytes());

    // Saving makes the copy needless.
    ASSERT_TRUE(doc.OnSaveDocument(dir.Path("walk.anm")));
    EXPECT_TRUE(Copies().empty());
    EXPECT_EQ(doc.Autosave(), COrvaneDoc::AutosaveResult::Unchanged);
}

TEST_F(Autosave, AFolderThatCannotBeMadeFailsAndTheNextIntervalTriesAgain) {
    WriteBytes(dir.Path("file"), {1});
    doc.Recovery().SetFolder(dir.Path("file/recovery")); // under a file: no folder can be made
    Stroke(1, 5, 5, 50, 30);
    ASSERT_EQ(doc.Autosave(), COrvaneDoc::AutosaveResult::Started);
    // Finish reports the write that could not be made.
    EXPECT_FALSE(doc.Recovery().Finish());
    doc.Recovery().SetFolder(dir.Path("recovery"));
    Stroke(1, 50, 5, 5, 30);
    // A fresh change starts a new copy in the usable folder, and the copy matches what Save
    // writes.
    ASSERT_EQ(doc.Autosave(), COrvaneDoc::AutosaveResult::Started);
    EXPECT_TRUE(doc.Recovery().Finish());
    EXPECT_EQ(ReadBytes(OwnCopy()), SavedBytes());
}

// A run killed after its autosave leaves a copy that the next run finds and recovers exactly; a copy
// whose process still runs is left alone.
TEST_F(Autosave, AKilledRunsCopyIsFoundAndRecovered) {
    ASSERT_TRUE(doc.OnSaveDocument(dir.Path("walk.anm")));
    doc.SetPathName(dir.Path("walk.anm"));
    Stroke(2, 5, 5, 50, 30);
    ASSERT_TRUE(Run(ID_FRAME_ADD));
    const std::vector<std::uint8_t> expected = SavedBytes();

    // After its autosave the child writes one byte into the pipe, so the parent knows the copy
    // exists while the child is still running.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        const bool ok = doc.Autosave() == COrvaneDoc::AutosaveResult::Started && doc.Recovery().Finish();
        const char answer = ok ? 'y' : 'n';
        // pause keeps the child, and so its process id, alive until the parent kills it.
        [[maybe_unused]] const auto written = write(pipeEnds[1], &answer, 1);
        pause(); // until killed
        _exit(0);
    }
    close(pipeEnds[1]);
    char answer = 0;
    const bool told = read(pipeEnds[0], &answer, 1) == 1;
    close(pipeEnds[0]);
    RecoveryStore other(dir.Path("recovery"));
    // Looked for before the kill: a copy whose process is alive must not be offered.
    const bool offeredWhileRunning = !other.FindOrphans().empty();
    // The asserts come only after kill and waitpid, so a failing check never leaves the paused
    // child behind.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(told && answer == 'y');
    EXPECT_FALSE(offeredWhileRunning) << "its process still ran";

    const std::vector<RecoveryCopy> copies = other.FindOrphans();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].documentPath, dir.Path("walk.anm"));
    EXPECT_EQ(copies[0].pid, long(child));

    COrvaneDoc next;
    next.SetServices(prompt, dialogs, memory);
    next.Recovery().SetFolder(dir.Path("recovery"));
    // On failure the last prompt message is printed to show why.
    ASSERT_TRUE(next.Recover(copies[0])) << (prompt.Shown().empty() ? "" : prompt.Shown().back());
    EXPECT_EQ(next.GetPathName(), dir.Path("walk.anm"));
    EXPECT_EQ(next.GetTitle(), "walk.anm");
    // The recovered document is marked modified, since its content was never saved to walk.anm.
    EXPECT_TRUE(next.IsModified());
    EXPECT_EQ(next.FrameCount(), 4);
    EXPECT_EQ(SavedBytes(next), expected);
    // The copy is now the recovering run's own: no longer offered, removed when that run ends well.
    EXPECT_TRUE(other.FindOrphans().empty());
    next.Recovery().Remove();
    EXPECT_TRUE(Copies().empty());
}

TEST_F(Autosave, OrphansNewestFirstAndDiscarded) {
    const std::string folder = dir.Path("recovery");
    std::filesystem::create_directories(folder);
    const long dead = DeadProcessId();
    const struct {
        const char* name;
        std::string side;
    } files[] = {
        {"a", "tamblin recovery 1\npath=/x/old.anm\ntime=2026-12-01 10:00:00\npid=" + std::to_string(dead) + "\n"},
        {"b", "tamblin recovery 1\npath=\ntime=2026-12-13 09:30:00\npid=" + std::to_string(dead) + "\n"},
        {"c", "tamblin recovery 1\npath=/x/live.anm\ntime=2026-12-13 09:40:00\npid=" + std::to_string(getppid()) + "\n"},
        {"d", "tamblin recovery 2\npath=/x/odd.anm\ntime=2026-12-13 09:40:00\npid=" + std::to_string(dead) + "\n"},
    };
    // Each side file gets a one-byte .anm partner; only the side text decides here which copies
    // are offered.
    for (const auto& f : files) {
        WriteBytes(folder + "/" + f.name + ".side", std::vector<std::uint8_t>(f.side.begin(), f.side.end()));
        WriteBytes(folder + "/" + f.name + ".anm", {1});
    }
    RecoveryStore store(folder);
    const std::vector<RecoveryCopy> copies = store.FindOrphans();
    // Of the four, c is left out because its process, the test's parent, still runs, and d because
    // its first line carries 2 instead of 1.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].documentPath, ""); // untitled, and newer
    EXPECT_EQ(copies[0].savedAt, "2026-12-13 09:30:00");
    EXPECT_EQ(copies[1].documentPath, "/x/old.anm");
    // Discard is static and removes both files of the copy.
    RecoveryStore::Discard(copies[1]);
    EXPECT_FALSE(std::filesystem::exists(folder + "/a.anm"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/a.side"));
    EXPECT_EQ(store.FindOrphans().size(), 1u);
}

// The side text must have four lines in a fixed order, header, path, time and pid, each ending in
// a line break.
TEST(RecoverySide, OnlyWellFormedSideFilesAreRead) {
    const std::string good = "tamblin recovery 1\npath=/a b/c.anm\ntime=2026-12-13 03:55:10\npid=123\n";
    RecoveryCopy copy;
    ASSERT_TRUE(ParseRecoverySide(good, copy));
    EXPECT_EQ(copy.documentPath, "/a b/c.anm");
    EXPECT_EQ(copy.savedAt, "2026-12-13 03:55:10");
    EXPECT_EQ(copy.pid, 123);
    // Each bad text breaks one rule: empty, no final line break, a pid with a letter, a pid of 0
    // or of 1234567890, a control character in the path, fields out of order, a time not in the
    // written form, or an extra line.
    const std::string bad[] = {
        "",
        good.substr(0, good.size() - 1), // no line break at the end
        "tamblin recovery 1\npath=/a\ntime=2026-12-13 03:55:10\npid=12x\n",
        "tamblin recovery 1\npath=/a\ntime=2026-12-13 03:55:10\npid=0\n",
        "tamblin recovery 1\npath=/a\ntime=2026-12-13 03:55:10\npid=1234567890\n",
        "tamblin recovery 1\npath=/a\x01\ntime=2026-12-13 03:55:10\npid=1\n",
        "tamblin recovery 1\ntime=2026-12-13 03:55:10\npath=/a\npid=1\n",
        "tamblin recovery 1\npath=/a\ntime=yesterday\npid=1\n",
        good + "extra=1\n",
    };
    for (const std::string& text : bad) {
        EXPECT_FALSE(ParseRecoverySide(text, copy)) << text;
    }
}
