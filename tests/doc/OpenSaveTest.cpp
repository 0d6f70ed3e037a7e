/*
 * Tests reading and writing .anm files through the document. It covers a save and reopen round
 * trip, each way an open can fail, revert, and how a save behaves when writing or replacing fails.
 * The save tests check that the old file survives byte for byte and no temporary file is left.
 * They also check that permissions, owner and hard links are kept, that names up to 255 characters
 * save, and that a file in a folder that refuses new entries is written in place. Files live in
 * the fixture's dir, and POSIX calls set up permissions, links and a forked child.
 */
#include "support/Bytes.h"
#include "support/FileSizeLimit.h"
#include "support/DocFixture.h"

#include "framework/Messages.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>

using OpenSave = DocFixture;

TEST_F(OpenSave, SaveThenOpenShowsTheSavedFrameAndClearsModified) {
    NewAnimation(40, 30);
    MakeFrames(9, 7);
    // Draws across frame 7 with brush 8, so the saved picture differs from the fill MakeFrames
    // gave it.
    DocFields(doc).m_frames[7].Stroke(doc.GetBrush(8), 0, 0, 39, 29, 0, 255);
    doc.SetModifiedFlag(true);
    const std::string path = dir.Path("walk.anm");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_FALSE(doc.IsModified());
    // Only the target name is in the folder, so nothing temporary remains.
    EXPECT_EQ(dir.List(), std::vector<std::string>{"walk.anm"});
    const auto picture = FrameBytes(7);

    NewAnimation(8, 8);
    // New moved the document to frame 0. Opening brings back frame 7, so the current frame is
    // restored from the file.
    ASSERT_TRUE(doc.OpenDocumentFile(path));
    EXPECT_EQ(doc.CurFrame(), 7);
    EXPECT_EQ(FrameBytes(7), picture);
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(doc.GetTitle(), "walk.anm");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(OpenSave, FailedOpenTellsWhyAndChangesNothing) {
    NewAnimation(16, 4);
    MakeFrames(2, 1);
    doc.SetPathName(dir.Path("mine.anm"));
    doc.SetModifiedFlag(true);
    const auto picture = FrameBytes(1);

    auto cut = NewAnimationFile();
    // Dropping the last byte of a valid file must give the unexpected-format message.
    cut.pop_back();
    WriteBytes(dir.Path("short.anm"), cut);
    // The header of huge.anm asks for more than the 8 GiB gauge set below allows, so its case
    // expects the not-enough-memory message.
    WriteBytes(dir.Path("huge.anm"), Bytes().I32({500, 0, 0, 10004, 10000, 0, 0, 9}));
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {dir.Path("missing.anm"), msg::kFailedToOpenDocument},
        {dir.Path(""), msg::kFailedToOpenDocument}, // a folder
        {dir.Path("short.anm"), msg::kUnexpectedFileFormat},
        {dir.Path("huge.anm"), msg::kNotEnoughMemory},
    };
    FixedMemoryGauge gauge(std::uint64_t(8) << 30);
    doc.SetServices(prompt, dialogs, gauge);
    for (const auto& c : cases) {
        prompt.Clear();
        view.hints.clear();
        // Every failure shows exactly one message and leaves the frames, current frame, path,
        // modified flag and hints untouched.
        EXPECT_FALSE(doc.OpenDocumentFile(c.path));
        EXPECT_EQ(prompt.Shown(), std::vector<std::string>{c.message}) << c.path;
        EXPECT_TRUE(view.hints.empty());
        EXPECT_EQ(doc.FrameCount(), 2);
        EXPECT_EQ(doc.CurFrame(), 1);
        EXPECT_EQ(FrameBytes(1), picture);
        EXPECT_EQ(doc.GetPathName(), dir.Path("mine.anm"));
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST_F(OpenSave, RevertRereadsTheFileAndAFailedRevertKeepsTheAnimation) {
    NewAnimation(16, 4);
    const std::string path = dir.Path("scene.anm");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    doc.SetPathName(path);
    // With a single frame, Delete is disabled.
    EXPECT_FALSE(Enabled(ID_FRAME_DELETE));

    ASSERT_TRUE(Run(ID_FRAME_ADD));
    // Answering No to the confirmation keeps the added frame.
    prompt.AnswerNext(false);
    ASSERT_TRUE(Run(ID_FILE_REVERT));
    EXPECT_EQ(prompt.Shown().back(), "Are you sure? You will lose changes since last save!");
    EXPECT_EQ(doc.FrameCount(), 2); // No keeps the changes

    ASSERT_TRUE(Run(ID_FILE_REVERT));
    EXPECT_EQ(doc.FrameCount(), 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);

    ASSERT_TRUE(Run(ID_FRAME_ADD));
    // The file is overwritten with four bytes it cannot read. Revert then asks, fails with
    // unexpected-format, and keeps the two frames, frame 1 and the modified flag.
    WriteBytes(path, {1, 0, 0, 0});
    prompt.Clear();
    ASSERT_TRUE(Run(ID_FILE_REVERT));
    EXPECT_EQ(prompt.Shown(), (std::vector<std::string>{"Are you sure? You will lose changes since last save!",
                                                        msg::kUnexpectedFileFormat}));
    EXPECT_EQ(doc.FrameCount(), 2);
    EXPECT_EQ(doc.CurFrame(), 1);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(OpenSave, RevertNeedsAPathName) {
    NewAnimation(16, 4);
    // Without a path name, Revert is disabled and running it shows no prompt.
    EXPECT_FALSE(Enabled(ID_FILE_REVERT));
    EXPECT_FALSE(Run(ID_FILE_REVERT));
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(OpenSave, FailedSaveKeepsThePreviousFileByteForByte) {
    NewAnimation(300, 200);
    const std::string path = dir.Path("keep.anm");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const auto previous = ReadBytes(path);
    ASSERT_FALSE(previous.empty());

    // Change every frame so the new file is large, then let writes fail past 4 KiB.
    MakeFrames(20, 0);
    for (int i = 0; i < 20; ++i) {
        for (int k = 0; k < 304 * 200; ++k) {
            Pixels(i)[k] = std::uint8_t(k * 7 + i);
        }
    }
    doc.SetModifiedFlag(true);
    prompt.Clear();
    bool saved;
    {
        // The limit is scoped so that it is lifted before the file is read back.
        FileSizeLimit full(4096);
        saved = doc.OnSaveDocument(path);
    }

    EXPECT_FALSE(saved);
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{msg::kFailedToSaveDocument});
    EXPECT_EQ(ReadBytes(path), previous);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"keep.anm"}); // no temporary file left behind
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(OpenSave, SaveThatCannotReplaceTheTargetFailsCleanly) {
    NewAnimation(16, 4);
    // A folder named taken.anm cannot be replaced by a file, and a path in a missing folder cannot
    // be created. Both must report a failed save.
    mkdir(dir.Path("taken.anm").c_str(), 0755);
    const std::string cases[] = {dir.Path("taken.anm"), dir.Path("no-such-folder/x.anm")};
    for (const auto& path : cases) {
        prompt.Clear();
        EXPECT_FALSE(doc.OnSaveDocument(path));
        EXPECT_EQ(prompt.Shown(), std::vector<std::string>{msg::kFailedToSaveDocument}) << path;
    }
    // Neither failed save leaves a file behind.
    EXPECT_EQ(dir.List(), std::vector<std::string>{"taken.anm"});
}

TEST_F(OpenSave, SaveKeepsThePermissionsOfTheFileItReplaces) {
    NewAnimation(16, 4);
    const std::string path = dir.Path("perm.anm");
    WriteBytes(path, {1, 2, 3});
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(doc.OnSaveDocument(path));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // 16 is padded to 20, so the 80 matches one 20 x 4 frame. The new content fully replaced the
    // three old bytes.
    EXPECT_EQ(ReadBytes(path).size(), 32u + 8 + 5 + 80);
}

// Any name the file system takes can be saved: the temporary file's name does not grow with it.
TEST_F(OpenSave, LongestFileNamesSave) {
    NewAnimation(16, 4);
    // 255 is the longest name common file systems take, and 248 and 255 sit at that edge.
    for (std::size_t length : {std::size_t(5), std::size_t(248), std::size_t(255)}) {
        const std::string path = dir.Path(std::string(length - 4, 'n') + ".anm");
        prompt.Clear();
        EXPECT_TRUE(doc.OnSaveDocument(path)) << length;
        EXPECT_TRUE(prompt.Shown().empty());
        EXPECT_EQ(ReadBytes(path).size(), 32u + 8 + 5 + 80);
        // Each file is removed, so the folder must end empty with no temporary file.
        std::remove(path.c_str());
    }
    EXPECT_TRUE(dir.List().empty());
}

// A file with a second name is written in place: both names still lead to the one saved file.
TEST_F(OpenSave, SaveKeepsHardLinks) {
    NewAnimation(16, 4);
    const std::string path = dir.Path("a.anm"), other = dir.Path("b.anm");
    // The 1000 old bytes are longer than the new file, so the check on size shows that the rest
    // was cut off.
    WriteBytes(path, std::vector<std::uint8_t>(1000, 7)); // longer than the animation: the rest goes
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_TRUE(doc.OnSaveDocument(path));
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The same inode and two links mean the file was rewritten, not replaced under a new inode.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(ReadBytes(other).size(), 32u + 8 + 5 + 80);
    EXPECT_EQ(ReadBytes(other), ReadBytes(path));
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"a.anm", "b.anm"}));
}

// Saved by root, a file owned by someone else stays theirs.
TEST_F(OpenSave, SaveKeepsTheOwnerOfTheFileItReplaces) {
    // Only root can hand a file to another user, so the test skips otherwise.
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can save a file of another user's";
    }
    NewAnimation(16, 4);
    const std::string path = dir.Path("theirs.anm");
    WriteBytes(path, {1, 2, 3});
    // The file is given to a different uid and gid, which the save must keep.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(doc.OnSaveDocument(path));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(ReadBytes(path).size(), 32u + 8 + 5 + 80);
}

// A writable file in a folder that takes no new file is saved in place. Root may write anywhere, so
// then a child that has given up root's rights saves.
TEST_F(OpenSave, WritableFileInALockedFolderSavesInPlace) {
    NewAnimation(16, 4);
    const std::string folder = dir.Path("locked");
    const std::string path = folder + "/mine.anm";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteBytes(path, {1, 2, 3});
    const bool root = geteuid() == 0;
    // Root ignores folder permissions. So the file goes to user 65534, and the child drops to that
    // user, who cannot create entries in the 0755 folder owned by root. Other users simply make
    // the folder read-only.
    if (root) {
        ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    } else {
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    }
    // The save runs in a forked child, so dropping rights does not affect the test process. Exit
    // code 2 means dropping failed and 1 means the save failed.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(2);
        }
        _exit(doc.OnSaveDocument(path) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Folder permissions are restored before any assertion can return early.
    chmod(folder.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    COrvaneDoc reread;
    reread.SetServices(prompt, dialogs, memory);
    // A fresh document reads the file back. Width 20 shows it holds the saved 16 x 4 animation.
    ASSERT_TRUE(reread.OnOpenDocument(path));
    EXPECT_EQ(reread.Width(), 20);
    EXPECT_EQ(ReadBytes(path).size(), 32u + 8 + 5 + 80);
    std::vector<std::string> left;
    // Only mine.anm is in the locked folder, so no temporary file was made there.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"mine.anm"});
}
