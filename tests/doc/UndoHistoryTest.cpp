#include "support/DocFixture.h"

#include "canvas/CBrushSettingsDlg.h"

#include <functional>
#include <string>

namespace {

// What the history must bring back: every frame in use, and every brush.
struct Snapshot {
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::pair<int, int>> brushes; // size, core

    bool operator==(const Snapshot&) const = default;
};

} // namespace

class UndoHistoryTest : public DocFixture {
protected:
    void SetUp() override {
        NewAnimation(40, 30); // 44 x 30
        MakeFrames(3, 0);
    }

    Snapshot Take() const {
        Snapshot s;
        for (int i = 0; i < doc.FrameCount(); ++i) {
            s.frames.push_back(FrameBytes(i));
        }
        for (int i = 0; i < COrvaneDoc::kBrushCount; ++i) {
            s.brushes.emplace_back(doc.GetBrush(i).GetSize(), doc.GetBrush(i).GetCore());
        }
        return s;
    }

    // A stroke with the active brush, as the canvas lays it: press, moves, release.
    void Stroke(int x0, int y0, int x1, int y1) {
        doc.BeginStroke(x0, y0, 255);
        doc.ContinueStroke(x0, y0, (x0 + x1) / 2, (y0 + y1) / 2, 255);
        doc.ContinueStroke((x0 + x1) / 2, (y0 + y1) / 2, x1, y1, 255);
        doc.EndStroke();
    }

    void BrushSettings(int size, int hardness) {
        dialogs.Then<CBrushSettingsDlg>([=](CBrushSettingsDlg& dlg) {
            dlg.m_nSize = size;
            dlg.m_nHardness = hardness;
        });
        ASSERT_TRUE(Run(ID_EDIT_BRUSH_SETTINGS));
    }
};

// Every kind of change, undone one by one back to the start and redone again: each step shows the
// document exactly as it was, on the frame the change was made on.
TEST_F(UndoHistoryTest, UndoAndRedoWalkThroughEveryChange) {
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"stroke on frame 1", [&] { doc.SetCurrentFrame(1); Stroke(2, 3, 30, 20); }},
        {"stroke on frame 2", [&] { doc.SetCurrentFrame(2); doc.ToggleEraser(); Stroke(40, 29, 5, 1); doc.ToggleEraser(); }},
        {"clear frame 0", [&] { doc.SetCurrentFrame(0); ASSERT_TRUE(Run(ID_EDIT_CLEAR_FRAME)); }},
        {"add frame after 1", [&] { doc.SetCurrentFrame(1); ASSERT_TRUE(Run(ID_FRAME_ADD)); }},
        {"paste frame 3 on the new frame", [&] {
             doc.SetCurrentFrame(3);
             ASSERT_TRUE(Run(ID_EDIT_COPY));
             doc.SetCurrentFrame(2);
             ASSERT_TRUE(Run(ID_EDIT_PASTE));
         }},
        {"paste lines in a box", [&] {
             ASSERT_TRUE(Run(ID_EDIT_BOX_SELECTION));
             doc.SetCurrentFrame(1);
             ASSERT_TRUE(Run(ID_EDIT_PASTE_LINES));
             ASSERT_TRUE(Run(ID_EDIT_BOX_SELECTION));
         }},
        {"delete frame 0", [&] { doc.SetCurrentFrame(0); ASSERT_TRUE(Run(ID_FRAME_DELETE)); }},
        {"delete the last frame", [&] { doc.SetCurrentFrame(doc.FrameCount() - 1); ASSERT_TRUE(Run(ID_FRAME_DELETE)); }},
        {"brush settings", [&] { BrushSettings(7, 42); }},
        {"stroke with the changed brush", [&] { Stroke(10, 10, 11, 25); }},
    };
    std::vector<Snapshot> states{Take()};
    std::vector<int> frames; // the frame each change was made on, as Undo shows it
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        states.push_back(Take());
        frames.push_back(doc.CurFrame());
        EXPECT_NE(states.back(), states[states.size() - 2]);
        EXPECT_TRUE(doc.IsModified());
    }
    for (int k = int(std::size(steps)) - 1; k >= 0; --k) {
        SCOPED_TRACE(steps[k].name);
        doc.SetCurrentFrame(k % doc.FrameCount()); // wherever the user is
        ASSERT_TRUE(Run(ID_EDIT_UNDO));
        EXPECT_EQ(Take(), states[std::size_t(k)]);
        if (k < 3 || k == 4 || k == 5 || k == 9) { // changes of pixels show their own frame
            EXPECT_EQ(doc.CurFrame(), frames[std::size_t(k)]);
        }
    }
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(doc.IsModified());
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE(steps[k].name);
        ASSERT_TRUE(Run(ID_EDIT_REDO));
        EXPECT_EQ(Take(), states[k + 1]);
    }
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    EXPECT_TRUE(doc.IsModified());
}

// Draw on frame 1, move to frame 2 and draw, undo twice: both frames as they were; redo: the first
// stroke is back. A new change then drops what was left to redo.
TEST_F(UndoHistoryTest, StrokesOnTwoFramesAndANewChangeAfterUndoing) {
    const Snapshot start = Take();
    doc.SetCurrentFrame(1);
    Stroke(5, 5, 30, 25);
    const Snapshot afterFirst = Take();
    ASSERT_TRUE(Run(ID_FRAME_NEXT));
    Stroke(30, 5, 5, 25);
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Take(), start);
    EXPECT_EQ(doc.CurFrame(), 1);
    ASSERT_TRUE(Run(ID_EDIT_REDO));
    EXPECT_EQ(Take(), afterFirst);
    EXPECT_TRUE(Enabled(ID_EDIT_REDO));
    ASSERT_TRUE(Run(ID_EDIT_CLEAR_FRAME));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    EXPECT_EQ(doc.History().UndoCount(), 2u);
}

// Undoing back to the state last saved clears the modified flag; redoing past it sets it again.
TEST_F(UndoHistoryTest, ModifiedFlagFollowsTheHistory) {
    Stroke(1, 1, 20, 20);
    doc.SetModifiedFlag(false); // saved here
    Stroke(20, 1, 1, 20);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_FALSE(doc.IsModified());
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(Run(ID_EDIT_REDO));
    EXPECT_FALSE(doc.IsModified());
    // Saved with a change left to redo: redoing it, then undoing it, comes back to the file's state.
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(Run(ID_EDIT_REDO));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_FALSE(doc.IsModified());
}

// A stroke keeps only the rectangle it reached, taken from the snapshot its press made.
TEST_F(UndoHistoryTest, AStrokeHoldsOnlyItsRectangle) {
    NewAnimation(400, 300); // 404 x 300
    doc.SelectBrush(6);     // size 10: dabs reach 5 pixels on each side
    Stroke(100, 100, 140, 120);
    EXPECT_EQ(doc.History().Bytes(), std::size_t(50 * 30));
    ASSERT_TRUE(Run(ID_EDIT_CLEAR_FRAME));
    EXPECT_EQ(doc.History().Bytes(), std::size_t(50 * 30 + 404 * 300));
}

TEST_F(UndoHistoryTest, OldestChangesGoFirstWhenTheHistoryIsFull) {
    const std::size_t frameBytes = 44 * 30;
    doc.SetHistoryLimit(3 * frameBytes);
    for (int f : {0, 1, 2, 0, 1}) {
        doc.SetCurrentFrame(f);
        prompt.Clear();
        ASSERT_TRUE(Run(ID_EDIT_CLEAR_FRAME));
    }
    EXPECT_EQ(doc.History().Bytes(), 3 * frameBytes);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Run(ID_EDIT_UNDO));
    }
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    // The first two clears are beyond reach: frames 0 and 1 stay blank, frame 2 is back.
    EXPECT_EQ(Pixels(0)[0], 255);
    EXPECT_EQ(Pixels(1)[0], 255);
    EXPECT_EQ(Pixels(2)[0], 2);
    EXPECT_TRUE(doc.IsModified()); // the saved state cannot be reached any more
}

// Memory the history holds never makes New or Add Frame fail: it is given up first.
TEST_F(UndoHistoryTest, HistoryGivesWayToNewFrames) {
    // A machine with room for 7 frames of this size, the history's included.
    class SharedMemory : public CMemoryGauge {
    public:
        explicit SharedMemory(const COrvaneDoc& doc) : m_doc(doc) {}
        bool CanAllocate(std::uint64_t bytes) const override {
            const std::uint64_t frame = 44 * 30;
            return bytes + m_doc.History().Bytes() + std::uint64_t(m_doc.FrameCount()) * frame <= 7 * frame;
        }

    private:
        const COrvaneDoc& m_doc;
    } memory(doc);
    doc.SetServices(prompt, dialogs, memory);
    const auto clearAll = [&] {
        for (int f = 0; f < doc.FrameCount(); ++f) {
            doc.SetCurrentFrame(f);
            ASSERT_TRUE(Run(ID_EDIT_CLEAR_FRAME));
        }
        prompt.Clear();
    };
    clearAll(); // 3 frames in use, 3 held
    NewAnimation(40, 30); // 3 frames' worth asked: two clears go first
    EXPECT_TRUE(prompt.Shown().empty());

    MakeFrames(3, 0);
    clearAll();
    ASSERT_TRUE(Run(ID_FRAME_ADD)); // room enough
    EXPECT_EQ(doc.History().UndoCount(), 4u);
    ASSERT_TRUE(Run(ID_FRAME_ADD)); // the oldest clear makes room
    EXPECT_TRUE(prompt.Shown().empty());
    EXPECT_EQ(doc.FrameCount(), 5);
    EXPECT_EQ(doc.History().UndoCount(), 4u);
    EXPECT_EQ(doc.History().Bytes(), std::size_t(2 * 44 * 30));
}

TEST_F(UndoHistoryTest, DeleteFrameIsUndoneWithItsPicture) {
    doc.SetCurrentFrame(1);
    ASSERT_TRUE(Run(ID_FRAME_DELETE));
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{"Are you sure you want to delete this frame?"});
    EXPECT_EQ(doc.FrameCount(), 2);
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(doc.FrameCount(), 3);
    EXPECT_EQ(doc.CurFrame(), 1);
    EXPECT_EQ(FrameBytes(1), std::vector<std::uint8_t>(44 * 30, 1));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(UndoHistoryTest, NewOpenAndRevertClearTheHistory) {
    Stroke(1, 1, 20, 20);
    const std::string path = dir.Path("a.anm");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    Stroke(20, 1, 1, 20);
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_TRUE(Enabled(ID_EDIT_REDO));
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    Stroke(1, 1, 20, 20);
    NewAnimation(40, 30);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
}

// A command given by key while the button is still held ends the stroke first: the stroke so far is
// one change of its own frame, whatever the command does next.
TEST_F(UndoHistoryTest, ACommandDuringAStrokeEndsItFirst) {
    for (int id : {ID_EDIT_UNDO, ID_FRAME_ADD, ID_FRAME_NEXT, ID_EDIT_CLEAR_FRAME}) {
        SCOPED_TRACE(id);
        MakeFrames(3, 0);
        ASSERT_TRUE(Run(ID_EDIT_CLEAR_FRAME)); // something to undo
        const Snapshot cleared = Take();
        doc.BeginStroke(5, 5, 255);
        doc.ContinueStroke(5, 5, 30, 20, 255);
        ASSERT_TRUE(Run(id));
        doc.ContinueStroke(30, 20, 40, 5, 255); // the rest of the drag paints nothing
        doc.EndStroke();
        while (doc.History().CanUndo()) {
            ASSERT_TRUE(Run(ID_EDIT_UNDO));
            if (doc.History().UndoCount() == 1) {
                EXPECT_EQ(Take(), cleared);
            }
        }
        EXPECT_EQ(FrameBytes(0), std::vector<std::uint8_t>(44 * 30, 0));
    }
}
