#include "support/Bytes.h"
#include "support/FileSizeLimit.h"
#include "support/DocFixture.h"

#include "framework/Messages.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using OpenSave = DocFixture;

TEST_F(OpenSave, SaveThenOpenShowsTheSavedFrameAndClearsModified) {
    NewAnimation(40, 30);
    MakeFrames(9, 7);
    DocFields(doc).m_frames[7].Stroke(doc.GetBrush(8), 0, 0, 39, 29, 0, 255);
    doc.SetModifiedFlag(true);
    const std::string path = dir.Path("walk.anm");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(dir.List(), std::vector<std::string>{"walk.anm"});
    const auto picture = FrameBytes(7);

    NewAnimation(8, 8);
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
    cut.pop_back();
    WriteBytes(dir.Path("short.anm"), cut);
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
    EXPECT_FALSE(Enabled(ID_FRAME_DELETE));

    ASSERT_TRUE(Run(ID_FRAME_ADD));
    prompt.AnswerNext(false);
    ASSERT_TRUE(Run(ID_FILE_REVERT));
    EXPECT_EQ(prompt.Shown().back(), "Are you sure? You will lose changes since last save!");
    EXPECT_EQ(doc.FrameCount(), 2); // No keeps the changes

    ASSERT_TRUE(Run(ID_FILE_REVERT));
    EXPECT_EQ(doc.FrameCount(), 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);

    ASSERT_TRUE(Run(ID_FRAME_ADD));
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
    mkdir(dir.Path("taken.anm").c_str(), 0755);
    const std::string cases[] = {dir.Path("taken.anm"), dir.Path("no-such-folder/x.anm")};
    for (const auto& path : cases) {
        prompt.Clear();
        EXPECT_FALSE(doc.OnSaveDocument(path));
        EXPECT_EQ(prompt.Shown(), std::vector<std::string>{msg::kFailedToSaveDocument}) << path;
    }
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
    EXPECT_EQ(ReadBytes(path).size(), 32u + 8 + 5 + 80);
}
