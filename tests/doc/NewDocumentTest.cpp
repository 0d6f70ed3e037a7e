/*
 * Tests how COrvaneDoc starts and makes a new animation: the values after construction, how the
 * width is padded, what a successful New resets and keeps, and that a cancelled dialog or a memory
 * refusal changes nothing. DocFixture drives the document. It supplies scripted dialog answers,
 * prompt replies and a memory gauge, and it records view hints. DocFields gives the tests direct
 * access to the document's members.
 */
#include "support/DocFixture.h"

#include "framework/Messages.h"

#include <algorithm>

using NewDocument = DocFixture;

TEST_F(NewDocument, ConstructionState) {
    COrvaneDoc fresh;
    EXPECT_EQ(fresh.Sound().SoundOn(), 1);
    EXPECT_EQ(fresh.Sound().Loaded(), 0);
    EXPECT_EQ(fresh.Sound().SampleBytes(), 0);
    EXPECT_EQ(fresh.OnionCount(), 0);
    EXPECT_EQ(fresh.ViewsReady(), 0);
    EXPECT_EQ(fresh.BrushIndex(), 0);
    EXPECT_EQ(fresh.EraserBrushIndex(), 9);
    EXPECT_FALSE(fresh.History().CanUndo());
    EXPECT_EQ(fresh.ClipReady(), 0);
    EXPECT_EQ(fresh.OnionSkinOn(), 0);
    EXPECT_EQ(fresh.BoxSelectOn(), 0);
    EXPECT_EQ(fresh.BoxLeft(), 10);
    EXPECT_EQ(fresh.BoxTop(), 10);
    EXPECT_EQ(fresh.BoxRight(), 100);
    EXPECT_EQ(fresh.BoxBottom(), 100);
    EXPECT_EQ(fresh.FrameRate(), 25);
    EXPECT_EQ(fresh.ShowEveryFrame(), 0);
    EXPECT_EQ(DocFields(fresh).m_undoFrame.GetPixels(), nullptr);
    for (const Frame& frame : DocFields(fresh).m_frames) {
        EXPECT_EQ(frame.GetPixels(), nullptr);
    }
    // Ten default brushes. The size does not only grow: index 4 is size 6 with core 1, then index
    // 5 drops back to size 5 with core 0. Index 9, the eraser brush, is the largest at 25.
    const int sizes[] = {2, 3, 4, 5, 6, 5, 10, 15, 20, 25};
    const int cores[] = {0, 0, 0, 1, 1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(fresh.GetBrush(i).GetSize(), sizes[i]) << i;
        EXPECT_EQ(fresh.GetBrush(i).GetCore(), cores[i]) << i;
    }
}

TEST_F(NewDocument, WidthIsWidenedToTheNextMultipleOfFourPlusFour) {
    // Each row is requested width, height, expected width. The width becomes the next multiple of
    // four strictly above it, (w / 4 + 1) * 4: 720 gives 724 although 720 already divides by four,
    // 250 gives 252, and 1 gives 4. The height is kept as given.
    const int cases[][3] = {{720, 576, 724}, {640, 480, 644}, {250, 250, 252}, {1, 1, 4}, {10000, 3, 10004}};
    for (const auto& c : cases) {
        NewAnimation(c[0], c[1]);
        EXPECT_EQ(doc.Width(), c[2]) << c[0];
        EXPECT_EQ(doc.Height(), c[1]);
        EXPECT_EQ(doc.GetFrame(0).GetWidth(), c[2]);
        // The undo and clip frames are sized like the animation frames.
        EXPECT_EQ(DocFields(doc).m_undoFrame.GetWidth(), c[2]);
        EXPECT_EQ(DocFields(doc).m_clipFrame.GetHeight(), c[1]);
    }
}

TEST_F(NewDocument, MakesOneWhiteFrameAndResetsTheEditingState) {
    NewAnimation(720, 576);
    // Builds up non-default state first: an edited brush, a brush choice, three frames, the
    // eraser, an undo entry from the clear, a clipboard from the copy and an onion count.
    DocFields(doc).m_brushes[2].Set(30, 70);
    DocFields(doc).m_nBrush = 4;
    MakeFrames(3, 2);
    DocFields(doc).m_bEraser = 1;
    ASSERT_TRUE(Run(ID_EDIT_CLEAR_FRAME));
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    DocFields(doc).m_nOnionCount = 2;
    // Hints are cleared so that only those sent by the second New are checked.
    view.hints.clear();

    NewAnimation(720, 576);
    EXPECT_EQ(dialogs.Shown().back(), CNewAnimationDlg::IDD);
    EXPECT_EQ(doc.FrameCount(), 1);
    EXPECT_EQ(doc.CurFrame(), 0);
    EXPECT_EQ(doc.Width(), 724);
    const auto pixels = FrameBytes(0);
    // The one remaining frame is filled with 255.
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 255; }));
    // Frames beyond the first lose their buffers.
    EXPECT_EQ(doc.GetFrame(1).GetPixels(), nullptr);
    EXPECT_EQ(doc.GetFrame(2).GetPixels(), nullptr);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    // Both paste commands are disabled, so the copied clipboard is gone.
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE_LINES));
    EXPECT_EQ(doc.EraserOn(), 0);
    EXPECT_EQ(doc.ViewsReady(), 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_EQ(doc.GetBrush(2).GetSize(), 30); // brushes and the brush choice stay
    EXPECT_EQ(doc.BrushIndex(), 4);
    // A successful New sends exactly one canvas hint.
    EXPECT_EQ(view.hints, std::vector<int>{HINT_CANVAS});
}

TEST_F(NewDocument, PresetResultCreatesTheAnimation) {
    // The dialog opens at 250 x 250 here. Returning kPresetResult counts as accepting, and 1024 is
    // padded to 1028.
    dialogs.Then([](CDialogData& data) {
        auto& dlg = dynamic_cast<CNewAnimationDlg&>(data);
        EXPECT_EQ(dlg.m_nXDim, 250);
        EXPECT_EQ(dlg.m_nYDim, 250);
        dlg.m_nXDim = 1024;
        dlg.m_nYDim = 768;
        return CNewAnimationDlg::kPresetResult;
    });
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.Width(), 1028);
    EXPECT_EQ(doc.Height(), 768);
}

TEST_F(NewDocument, CancelOrRefusalLeavesTheAnimationAsItWas) {
    NewAnimation(100, 50);
    MakeFrames(3, 1);
    doc.SetPathName("/somewhere/walk.anm");
    doc.SetModifiedFlag(true);
    const auto before = FrameBytes(1);
    view.hints.clear();

    // A cancelled dialog makes OnNewDocument return false.
    dialogs.Then([](CDialogData&) { return IDCANCEL; });
    EXPECT_FALSE(doc.OnNewDocument());

    // A 1000-byte gauge cannot hold even one 104 x 50 frame of 5200 bytes, so the dialog accepted
    // as shown is refused with the not-enough-memory message.
    FixedMemoryGauge tight(1000);
    doc.SetServices(prompt, dialogs, tight);
    dialogs.Then<CNewAnimationDlg>([](CNewAnimationDlg&) {});
    EXPECT_FALSE(doc.OnNewDocument());
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{msg::kNotEnoughMemory});

    // After both failures the frames, current frame, path, modified flag and hints are all as
    // before.
    EXPECT_EQ(doc.FrameCount(), 3);
    EXPECT_EQ(doc.CurFrame(), 1);
    EXPECT_EQ(doc.Width(), 104);
    EXPECT_EQ(FrameBytes(1), before);
    EXPECT_EQ(doc.GetPathName(), "/somewhere/walk.anm");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(view.hints.empty());
}
