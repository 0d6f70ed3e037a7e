/*
 * Drives the document's edit, frame, view and settings commands through the fixture's Run and
 * Enabled helpers. It checks the frames, the current frame, the modified flag, undo and the update
 * hints sent to the views. Most tests start from a 12 x 4 animation and read frame order back
 * through FrameMarks. BoxClipboard fills a 204 x 150 picture from a formula, so the expected value
 * of each pixel after a box copy and paste can be computed. Prompt answers and dialog edits are
 * scripted beforehand through the fixture's prompt and dialogs objects.
 */
#include "support/DocFixture.h"

#include "canvas/CBrushSettingsDlg.h"
#include "doc/CFrameSettingsDlg.h"
#include "framework/Messages.h"

#include <algorithm>

namespace {
// Frame changes send a single hint carrying both the canvas and the timeline bits.
constexpr int kBoth = HINT_CANVAS | HINT_TIMELINE;
}

class EditCommands : public DocFixture {
protected:
    void SetUp() override {
        NewAnimation(8, 4); // 12 x 4
        // Clearing the hints left by setup lets each test see only the hints of its own commands.
        view.hints.clear();
    }
    // The fill value of each frame in use: MakeFrames fills frame i with i.
    std::vector<int> FrameMarks() {
        std::vector<int> marks;
        for (int i = 0; i < doc.FrameCount(); ++i) {
            marks.push_back(Pixels(i)[0]);
        }
        return marks;
    }
};

TEST_F(EditCommands, AddFrameInsertsABlankFrameAfterTheCurrentOne) {
    struct Case {
        int count;
        int current;
        std::vector<int> marks;
        int newCurrent;
    };
    // A new frame is blank, read as 255, and goes right after the current one: with three frames
    // and frame 0 current, the order becomes 0, new, 1, 2, and the new frame becomes current.
    const Case cases[] = {{3, 0, {0, 255, 1, 2}, 1}, {3, 2, {0, 1, 2, 255}, 3}, {1, 0, {0, 255}, 1}};
    for (const Case& c : cases) {
        NewAnimation(8, 4);
        MakeFrames(c.count, c.current);
        // Onion skin is switched on first so the test can show that adding a frame turns it off
        // and empties its list.
        DocFields(doc).m_bOnionSkin = 1;
        DocFields(doc).m_nOnionCount = 1;
        doc.SetModifiedFlag(false);
        ASSERT_TRUE(Run(ID_FRAME_ADD));
        EXPECT_EQ(FrameMarks(), c.marks);
        EXPECT_EQ(doc.CurFrame(), c.newCurrent);
        EXPECT_EQ(doc.OnionSkinOn(), 0);
        EXPECT_EQ(doc.OnionCount(), 0);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(view.hints, std::vector<int>{kBoth});
        // The slot after the last frame stays empty.
        EXPECT_EQ(doc.GetFrame(doc.FrameCount()).GetPixels(), nullptr);
    }
}

TEST_F(EditCommands, AddFrameStopsAt499Frames) {
    // With 499 frames the add command is disabled, and Run reports that it was not carried out.
    MakeFrames(499, 498);
    EXPECT_FALSE(Enabled(ID_FRAME_ADD));
    EXPECT_FALSE(Run(ID_FRAME_ADD));
    EXPECT_EQ(doc.FrameCount(), 499);
    EXPECT_EQ(doc.GetFrame(499).GetPixels(), nullptr);
}

TEST_F(EditCommands, AddFrameWithoutMemoryIsRefusedWithAMessage) {
    MakeFrames(2, 0);
    // A 12 x 4 frame is 48 bytes, so a gauge allowing 47 leaves no room for one more.
    FixedMemoryGauge none(47); // one frame is 48 bytes
    doc.SetServices(prompt, dialogs, none);
    doc.SetModifiedFlag(false);
    // Run still succeeds: the command was handled, showed the memory message and changed nothing.
    ASSERT_TRUE(Run(ID_FRAME_ADD));
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{msg::kNotEnoughMemory});
    EXPECT_EQ(FrameMarks(), (std::vector<int>{0, 1}));
    EXPECT_EQ(doc.CurFrame(), 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(view.hints.empty());
}

TEST_F(EditCommands, DeleteFrameAsksThenClosesTheGap) {
    struct Case {
        int count;
        int current;
        std::vector<int> marks;
        int newCurrent;
    };
    // Deleting the last frame moves the current frame back: with two frames and frame 1 current,
    // only frame 0 remains and becomes current.
    const Case cases[] = {{3, 0, {1, 2}, 0}, {4, 1, {0, 2, 3}, 1}, {2, 1, {0}, 0}};
    for (const Case& c : cases) {
        NewAnimation(8, 4);
        MakeFrames(c.count, c.current);
        DocFields(doc).m_bOnionSkin = 1;
        DocFields(doc).m_nOnionCount = 1;
        doc.SetModifiedFlag(false);
        ASSERT_TRUE(Run(ID_FRAME_DELETE));
        EXPECT_EQ(prompt.Shown(), std::vector<std::string>{"Are you sure you want to delete this frame?"});
        EXPECT_EQ(FrameMarks(), c.marks);
        EXPECT_EQ(doc.CurFrame(), c.newCurrent);
        EXPECT_EQ(doc.GetFrame(doc.FrameCount()).GetPixels(), nullptr);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.OnionSkinOn(), 0);
        EXPECT_EQ(doc.OnionCount(), 0);
        EXPECT_EQ(view.hints, std::vector<int>{kBoth});
    }
    // After the last case one frame is left, and deleting it is disabled.
    EXPECT_FALSE(Enabled(ID_FRAME_DELETE)); // one frame left
}

TEST_F(EditCommands, AnsweringNoChangesNothing) {
    MakeFrames(3, 1);
    doc.SetModifiedFlag(false);
    for (int id : {ID_FRAME_DELETE, ID_EDIT_CLEAR_FRAME}) {
        // Each prompt is answered no before its command runs.
        prompt.AnswerNext(false);
        ASSERT_TRUE(Run(id));
    }
    EXPECT_EQ(FrameMarks(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(doc.IsModified());
    // A command answered no leaves nothing to undo.
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_TRUE(view.hints.empty());
}

TEST_F(EditCommands, NavigationFollowsItsRulesAlsoAsKeys) {
    MakeFrames(3, 0);
    // At the first frame, moving back is refused and sends no hint.
    EXPECT_FALSE(Run(ID_FRAME_PREVIOUS));
    EXPECT_FALSE(Run(ID_FRAME_FIRST));
    EXPECT_EQ(doc.CurFrame(), 0);
    DocFields(doc).m_nOnionCount = 2;
    DocFields(doc).m_bOnionSkin = 1;
    ASSERT_TRUE(Run(ID_FRAME_NEXT));
    EXPECT_EQ(doc.CurFrame(), 1);
    // Moving to another frame empties the onion list but leaves onion skin on.
    EXPECT_EQ(doc.OnionCount(), 0);
    EXPECT_EQ(doc.OnionSkinOn(), 1);
    ASSERT_TRUE(Run(ID_FRAME_LAST));
    EXPECT_EQ(doc.CurFrame(), 2);
    EXPECT_FALSE(Run(ID_FRAME_NEXT));
    EXPECT_FALSE(Run(ID_FRAME_LAST));
    ASSERT_TRUE(Run(ID_FRAME_PREVIOUS));
    EXPECT_EQ(doc.CurFrame(), 1);
    ASSERT_TRUE(Run(ID_FRAME_FIRST));
    EXPECT_EQ(doc.CurFrame(), 0);
    // Four moves succeeded, each sending one hint; refused moves send none, and moving never marks
    // the document modified.
    EXPECT_EQ(view.hints, std::vector<int>(4, kBoth));
    EXPECT_FALSE(doc.IsModified());
}

// Undo after moving on takes the change back on its own frame, which it shows first; the frame moved to
// keeps its drawing.
TEST_F(EditCommands, UndoShowsTheChangedFrameAndNeverWritesIntoAnother) {
    MakeFrames(4, 2);
    ASSERT_TRUE(Run(ID_EDIT_CLEAR_FRAME));
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{"Are you sure you want to clear the frame?"});
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(FrameMarks(), (std::vector<int>{0, 1, 255, 3}));
    ASSERT_TRUE(Run(ID_FRAME_NEXT));
    view.hints.clear();
    // Undo with frame 3 showing restores frame 2 and makes it current, rather than writing into
    // frame 3.
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(FrameMarks(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(doc.CurFrame(), 2);
    EXPECT_FALSE(doc.IsModified()); // back to the state last saved
    EXPECT_EQ(view.hints, std::vector<int>{kBoth});
    EXPECT_FALSE(Run(ID_EDIT_UNDO));
    ASSERT_TRUE(Run(ID_FRAME_LAST));
    // Redo likewise goes back to frame 2 from the last frame.
    ASSERT_TRUE(Run(ID_EDIT_REDO));
    EXPECT_EQ(FrameMarks(), (std::vector<int>{0, 1, 255, 3}));
    EXPECT_EQ(doc.CurFrame(), 2);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(Run(ID_EDIT_REDO));
}

TEST_F(EditCommands, PasteLinesMultipliesTheClipboardOverTheFrame) {
    struct Case {
        int clip;
        int frame;
        int result;
    };
    // The result is clip × frame / 255 with the fraction dropped: 128 × 128 = 16384 gives 64.25,
    // so 64, and 1 × 254 gives 0.996, so 0.
    for (const Case c : {Case{128, 128, 64}, Case{255, 17, 17}, Case{0, 200, 0}, Case{255, 255, 255}, Case{1, 254, 0}}) {
        DocFields(doc).m_frames[0].Fill(std::uint8_t(c.clip));
        ASSERT_TRUE(Run(ID_EDIT_COPY));
        DocFields(doc).m_frames[0].Fill(std::uint8_t(c.frame));
        ASSERT_TRUE(Run(ID_EDIT_PASTE_LINES));
        EXPECT_EQ(Pixels(0)[0], c.result) << c.clip << " over " << c.frame;
        // Pixel 47 is the last of the 48, so the whole frame was blended.
        EXPECT_EQ(Pixels(0)[47], c.result);
    }
}

TEST_F(EditCommands, PasteNeedsACopyAndSavesUndo) {
    // With nothing copied, both pastes are refused.
    EXPECT_FALSE(Run(ID_EDIT_PASTE));
    EXPECT_FALSE(Run(ID_EDIT_PASTE_LINES));
    DocFields(doc).m_frames[0].Fill(9);
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    // Copying neither marks the document modified nor sends a hint.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(view.hints.empty());
    DocFields(doc).m_frames[0].Fill(200);
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    EXPECT_EQ(Pixels(0)[5], 9);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view.hints, std::vector<int>{HINT_CANVAS});
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Pixels(0)[5], 200);
}

// A 200 x 150 picture with a distinct value at every pixel of interest.
class BoxClipboard : public DocFixture {
protected:
    void SetUp() override {
        NewAnimation(200, 150); // 204 x 150
        for (int row = 0; row < 150; ++row) {
            for (int col = 0; col < 204; ++col) {
                // Taking the sum modulo 251 keeps every value within a byte.
                At(col, row) = std::uint8_t((col * 3 + row * 7) % 251);
            }
        }
    }
    // Pixel at picture column x and bottom-up row r.
    std::uint8_t& At(int x, int r) { return Pixels(0)[r * 204 + x]; }
    // The same formula, without the frame, gives what a pixel held before any paste.
    static std::uint8_t Original(int x, int r) { return std::uint8_t((x * 3 + r * 7) % 251); }
};

TEST_F(BoxClipboard, BoxCopyPastedWithoutBoxLandsAtTheBottomLeft) {
    DocFields(doc).m_bBoxSelect = 1; // box (10, 10) to (100, 100)
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    // The default box spans 90 columns and 90 rows.
    EXPECT_EQ(doc.ClipWidth(), 90);
    EXPECT_EQ(doc.ClipHeight(), 90);
    DocFields(doc).m_bBoxSelect = 0;
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    // Block row 0 is picture row 99, i.e. bottom-up row 150 - 100 = 50.
    for (int r = 0; r < 150; ++r) {
        for (int x = 0; x < 204; ++x) {
            // Inside the 90 x 90 block at the bottom left each pixel holds the original from 10
            // columns to the right and 50 rows up; every other pixel is untouched.
            const std::uint8_t expected = (x < 90 && r < 90) ? Original(10 + x, 50 + r) : Original(x, r);
            ASSERT_EQ(At(x, r), expected) << x << "," << r;
        }
    }
}

TEST_F(BoxClipboard, WholeFrameCopyPastedIntoABoxDropsWhatFallsOutside) {
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    DocFields(doc).m_bBoxSelect = 1;
    DocFields(doc).m_nBoxLeft = 150;
    DocFields(doc).m_nBoxRight = 60; // corners may be given in either order
    DocFields(doc).m_nBoxTop = 110;
    DocFields(doc).m_nBoxBottom = 20;
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    // Anchor: column 60, bottom-up row 150 - 110 = 40.
    for (int r = 0; r < 150; ++r) {
        for (int x = 0; x < 204; ++x) {
            // The whole 204 x 150 frame pasted at column 60, row 40 is cut off at the right and
            // top edges, so only pixels with x ≥ 60 and r ≥ 40 change.
            const std::uint8_t expected = (x >= 60 && r >= 40) ? Original(x - 60, r - 40) : Original(x, r);
            ASSERT_EQ(At(x, r), expected) << x << "," << r;
        }
    }
}

// The part of a box inside the picture is copied, and pasted back at the same place.
TEST_F(BoxClipboard, CopyThenPasteInTheSameBoxChangesNothing) {
    struct Box {
        const char* name;
        int left, top, right, bottom;
    };
    const Box boxes[] = {
        {"inside", 10, 10, 100, 100},      {"across the right edge", 150, 10, 260, 100},
        {"across the bottom", 10, 100, 100, 200}, {"across the bottom right", 150, 100, 260, 200},
        {"across the top left", -20, -30, 50, 60}, {"larger than the picture", -5, -5, 300, 300},
    };
    const std::vector<std::uint8_t> before = FrameBytes(0);
    DocFields(doc).m_bBoxSelect = 1;
    // Each box is copied and pasted back in turn, and the frame must stay as it was even where the
    // box reaches past the edges.
    for (const Box& b : boxes) {
        DocFields(doc).m_nBoxLeft = b.left;
        DocFields(doc).m_nBoxTop = b.top;
        DocFields(doc).m_nBoxRight = b.right;
        DocFields(doc).m_nBoxBottom = b.bottom;
        ASSERT_TRUE(Run(ID_EDIT_COPY));
        ASSERT_TRUE(Run(ID_EDIT_PASTE));
        EXPECT_EQ(FrameBytes(0), before) << b.name;
    }
}

TEST_F(EditCommands, BoxCopyOnASmallPictureReadsOnlyInsideIt) {
    // 12 x 4 picture, box (10, 10) to (100, 100): only its corner at column 10 and 11 ... nothing of the
    // rows, since the picture is 4 rows high: the block is empty.
    DocFields(doc).m_bBoxSelect = 1;
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    // Columns 10 and 11 lie inside the 12-column picture, but none of the box's rows do.
    EXPECT_EQ(doc.ClipWidth(), 2);
    EXPECT_EQ(doc.ClipHeight(), 0);

    NewAnimation(50, 60); // 52 x 60
    DocFields(doc).m_frames[0].Fill(255);
    Pixels(0)[0 * 52 + 51] = 7; // bottom-right pixel: picture row 59, column 51
    DocFields(doc).m_bBoxSelect = 1;
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    // Clipped to the 52 x 60 picture, the box keeps columns 10 to 51 and rows 10 to 59: 42 x 50.
    EXPECT_EQ(doc.ClipWidth(), 42);
    EXPECT_EQ(doc.ClipHeight(), 50);
    // The block's first row is picture row 59, so the marked pixel at column 51 sits at index 51 -
    // 10 = 41.
    EXPECT_EQ(DocFields(doc).m_clipFrame.GetPixels()[41], 7);
    DocFields(doc).m_bBoxSelect = 0;
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    // Pasted at the bottom left, block index 41 lands on bottom-up row 0, column 41.
    EXPECT_EQ(Pixels(0)[41], 7);
}

TEST_F(EditCommands, OnionListToggles) {
    MakeFrames(5, 2);
    // Frame 2 is current; frames 1 and 3 join the list.
    doc.ToggleOnionFrame(1);
    doc.ToggleOnionFrame(3);
    EXPECT_EQ(doc.OnionCount(), 2);
    // Toggling a listed frame removes it, which leaves frame 3 first.
    doc.ToggleOnionFrame(1);
    EXPECT_EQ(doc.OnionCount(), 1);
    EXPECT_EQ(doc.OnionFrame(0), 3);
    doc.ToggleOnionFrame(1);
    doc.ToggleOnionFrame(1);
    EXPECT_EQ(doc.OnionCount(), 1);
    EXPECT_EQ(view.hints, std::vector<int>(5, kBoth));
    // Frames outside 0 to 4 are ignored and send no hint.
    doc.ToggleOnionFrame(5);
    doc.ToggleOnionFrame(-1);
    EXPECT_EQ(doc.OnionCount(), 1);
    EXPECT_EQ(view.hints.size(), 5u);
    // Onion choices never mark the document modified.
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(EditCommands, FullOnionListMakesRoomByDroppingTheOldestEntry) {
    MakeFrames(12, 0);
    for (int i = 0; i < 8; ++i) {
        doc.ToggleOnionFrame(i);
    }
    // Adding frame 10 to the full list drops frame 0, the first one toggled, so the count stays at
    // 8.
    doc.ToggleOnionFrame(10);
    EXPECT_EQ(doc.OnionCount(), 8);
    EXPECT_EQ(std::vector<int>(doc.OnionFrames(), doc.OnionFrames() + 8),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 10}));
}

TEST_F(EditCommands, ModesToggleAndOnionSkinEmptiesTheList) {
    MakeFrames(3, 1);
    EXPECT_FALSE(doc.Commands().Query(ID_VIEW_ONION_SKIN).checked);
    ASSERT_TRUE(Run(ID_VIEW_ONION_SKIN));
    EXPECT_TRUE(doc.Commands().Query(ID_VIEW_ONION_SKIN).checked);
    doc.ToggleOnionFrame(0);
    // Switching onion skin off and on again empties the list.
    ASSERT_TRUE(Run(ID_VIEW_ONION_SKIN));
    ASSERT_TRUE(Run(ID_VIEW_ONION_SKIN));
    EXPECT_EQ(doc.OnionCount(), 0);
    ASSERT_TRUE(Run(ID_EDIT_BOX_SELECTION));
    EXPECT_TRUE(doc.Commands().Query(ID_EDIT_BOX_SELECTION).checked);
    // Turning box selection on sets the default box, whose left edge is 10.
    EXPECT_EQ(doc.BoxLeft(), 10);
    EXPECT_FALSE(doc.IsModified());
    // Five hints: onion on, the toggled frame with both bits, onion off, onion on, and box
    // selection.
    EXPECT_EQ(view.hints, (std::vector<int>{HINT_CANVAS, kBoth, HINT_CANVAS, HINT_CANVAS, HINT_CANVAS}));
}

TEST_F(EditCommands, CutIsAlwaysDisabled) {
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    EXPECT_FALSE(Run(ID_EDIT_CUT));
}

TEST_F(EditCommands, BrushSettingsEditsTheActiveBrush) {
    int refreshed = 0;
    doc.SetBrushesChangedHandler([&] { ++refreshed; });
    // With the eraser on, the dialog edits the eraser brush, here brush 3, which opens at size 5
    // and hardness 20.
    DocFields(doc).m_bEraser = 1;
    DocFields(doc).m_nEraserBrush = 3;
    dialogs.Then<CBrushSettingsDlg>([](CBrushSettingsDlg& dlg) {
        EXPECT_EQ(dlg.m_nSize, 5);
        EXPECT_EQ(dlg.m_nHardness, 20);
        dlg.m_nSize = 30;
        dlg.m_nHardness = 50;
    });
    ASSERT_TRUE(Run(ID_EDIT_BRUSH_SETTINGS));
    EXPECT_EQ(doc.GetBrush(3).GetSize(), 30);
    // Size 30 at hardness 50 gives a core of 15, while brush 0 keeps its size.
    EXPECT_EQ(doc.GetBrush(3).GetCore(), 15);
    EXPECT_EQ(doc.GetBrush(0).GetSize(), 2);
    // The brushes-changed handler runs once, and no view hint is sent.
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(view.hints.empty());

    doc.SetModifiedFlag(false);
    DocFields(doc).m_bEraser = 0;
    // Cancelling discards the size typed into the dialog.
    dialogs.Then<CBrushSettingsDlg>([](CBrushSettingsDlg& dlg) { dlg.m_nSize = 40; }, IDCANCEL);
    ASSERT_TRUE(Run(ID_EDIT_BRUSH_SETTINGS));
    EXPECT_EQ(doc.GetBrush(0).GetSize(), 2);
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(doc.IsModified());
    // The dialog was still shown, under its IDD.
    EXPECT_EQ(dialogs.Shown().back(), CBrushSettingsDlg::IDD);
}

TEST_F(EditCommands, FrameSettingsOpensOnCustomAndSetsTheRate) {
    struct Case {
        int choice;
        std::uint32_t custom;
        int rate;
    };
    // NTSC gives 30 and PAL 25; a choice of -1 is neither these nor custom, so the rate stays at
    // the 7 set before and the custom value 50 is ignored.
    for (const Case c : {Case{CFrameSettingsDlg::kNtsc, 12, 30}, Case{CFrameSettingsDlg::kPal, 12, 25},
                         Case{CFrameSettingsDlg::kCustom, 7, 7}, Case{-1, 50, 7}}) {
        const int before = doc.FrameRate();
        dialogs.Then<CFrameSettingsDlg>([&](CFrameSettingsDlg& dlg) {
            // The dialog always opens on the custom choice holding the current rate.
            EXPECT_EQ(dlg.m_nRateChoice, CFrameSettingsDlg::kCustom);
            EXPECT_EQ(dlg.m_nCustomRate, std::uint32_t(before));
            dlg.m_nRateChoice = c.choice;
            dlg.m_nCustomRate = c.custom;
            dlg.m_bShowEvery = 1;
        });
        view.hints.clear();
        ASSERT_TRUE(Run(ID_FRAME_SETTINGS));
        EXPECT_EQ(doc.FrameRate(), c.rate);
        EXPECT_EQ(doc.ShowEveryFrame(), 1);
        // A rate change sends only a timeline hint.
        EXPECT_EQ(view.hints, std::vector<int>{HINT_TIMELINE});
    }
    dialogs.Then<CFrameSettingsDlg>([](CFrameSettingsDlg& dlg) { dlg.m_nCustomRate = 99; }, IDCANCEL);
    ASSERT_TRUE(Run(ID_FRAME_SETTINGS));
    EXPECT_EQ(doc.FrameRate(), 7);
    // Neither the accepted settings above nor the cancelled one marked the document modified.
    EXPECT_FALSE(doc.IsModified());
}
