#include "support/DocFixture.h"

#include "framework/Messages.h"

#include <algorithm>

using NewDocument = DocFixture;

TEST_F(NewDocument, ConstructionState) {
    const COrvaneDoc fresh;
    EXPECT_EQ(fresh.m_bSoundOn, 1);
    EXPECT_EQ(fresh.m_bSoundLoaded, 0);
    EXPECT_EQ(fresh.m_nSoundBytes, 0);
    EXPECT_EQ(fresh.m_nOnionCount, 0);
    EXPECT_EQ(fresh.m_bViewsReady, 0);
    EXPECT_EQ(fresh.m_nBrush, 0);
    EXPECT_EQ(fresh.m_nEraserBrush, 9);
    EXPECT_EQ(fresh.m_bUndoReady, 0);
    EXPECT_EQ(fresh.m_bClipReady, 0);
    EXPECT_EQ(fresh.m_bOnionSkin, 0);
    EXPECT_EQ(fresh.m_bBoxSelect, 0);
    EXPECT_EQ(fresh.m_nBoxLeft, 10);
    EXPECT_EQ(fresh.m_nBoxTop, 10);
    EXPECT_EQ(fresh.m_nBoxRight, 100);
    EXPECT_EQ(fresh.m_nBoxBottom, 100);
    EXPECT_EQ(fresh.m_nFrameRate, 25);
    EXPECT_EQ(fresh.m_bShowEveryFrame, 0);
    EXPECT_EQ(fresh.m_undoFrame.GetPixels(), nullptr);
    for (const Frame& frame : fresh.m_frames) {
        EXPECT_EQ(frame.GetPixels(), nullptr);
    }
    const int sizes[] = {2, 3, 4, 5, 6, 5, 10, 15, 20, 25};
    const int cores[] = {0, 0, 0, 1, 1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(fresh.m_brushes[i].GetSize(), sizes[i]) << i;
        EXPECT_EQ(fresh.m_brushes[i].GetCore(), cores[i]) << i;
    }
}

TEST_F(NewDocument, WidthIsWidenedToTheNextMultipleOfFourPlusFour) {
    const int cases[][3] = {{720, 576, 724}, {640, 480, 644}, {250, 250, 252}, {1, 1, 4}, {10000, 3, 10004}};
    for (const auto& c : cases) {
        NewAnimation(c[0], c[1]);
        EXPECT_EQ(doc.m_nWidth, c[2]) << c[0];
        EXPECT_EQ(doc.m_nHeight, c[1]);
        EXPECT_EQ(doc.m_frames[0].GetWidth(), c[2]);
        EXPECT_EQ(doc.m_undoFrame.GetWidth(), c[2]);
        EXPECT_EQ(doc.m_clipFrame.GetHeight(), c[1]);
    }
}

TEST_F(NewDocument, MakesOneWhiteFrameAndResetsTheEditingState) {
    NewAnimation(720, 576);
    doc.m_brushes[2].Set(30, 70);
    doc.m_nBrush = 4;
    MakeFrames(3, 2);
    doc.m_bEraser = 1;
    ASSERT_TRUE(Run(ID_EDIT_CLEAR_FRAME));
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    doc.m_nOnionCount = 2;
    view.hints.clear();

    NewAnimation(720, 576);
    EXPECT_EQ(dialogs.Shown().back(), CNewAnimationDlg::IDD);
    EXPECT_EQ(doc.m_nFrameCount, 1);
    EXPECT_EQ(doc.m_nCurFrame, 0);
    EXPECT_EQ(doc.m_nWidth, 724);
    const auto pixels = FrameBytes(0);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 255; }));
    EXPECT_EQ(doc.m_frames[1].GetPixels(), nullptr);
    EXPECT_EQ(doc.m_frames[2].GetPixels(), nullptr);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE_LINES));
    EXPECT_EQ(doc.m_bEraser, 0);
    EXPECT_EQ(doc.m_bViewsReady, 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_EQ(doc.m_brushes[2].GetSize(), 30); // brushes and the brush choice stay
    EXPECT_EQ(doc.m_nBrush, 4);
    EXPECT_EQ(view.hints, std::vector<int>{HINT_CANVAS});
}

TEST_F(NewDocument, PresetResultCreatesTheAnimation) {
    dialogs.Then([](CDialogData& data) {
        auto& dlg = dynamic_cast<CNewAnimationDlg&>(data);
        EXPECT_EQ(dlg.m_nXDim, 250);
        EXPECT_EQ(dlg.m_nYDim, 250);
        dlg.m_nXDim = 1024;
        dlg.m_nYDim = 768;
        return CNewAnimationDlg::kPresetResult;
    });
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.m_nWidth, 1028);
    EXPECT_EQ(doc.m_nHeight, 768);
}

TEST_F(NewDocument, CancelOrRefusalLeavesTheAnimationAsItWas) {
    NewAnimation(100, 50);
    MakeFrames(3, 1);
    doc.SetPathName("/somewhere/walk.anm");
    doc.SetModifiedFlag(true);
    const auto before = FrameBytes(1);
    view.hints.clear();

    dialogs.Then([](CDialogData&) { return IDCANCEL; });
    EXPECT_FALSE(doc.OnNewDocument());

    FixedMemoryGauge tight(1000);
    doc.SetServices(prompt, dialogs, tight);
    dialogs.Then<CNewAnimationDlg>([](CNewAnimationDlg&) {});
    EXPECT_FALSE(doc.OnNewDocument());
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{msg::kNotEnoughMemory});

    EXPECT_EQ(doc.m_nFrameCount, 3);
    EXPECT_EQ(doc.m_nCurFrame, 1);
    EXPECT_EQ(doc.m_nWidth, 104);
    EXPECT_EQ(FrameBytes(1), before);
    EXPECT_EQ(doc.GetPathName(), "/somewhere/walk.anm");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(view.hints.empty());
}
