#pragma once

#include "doc/Frame.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// A rectangle of a frame in frame coordinates: columns [left, left + width), bottom-up rows
// [bottom, bottom + height).
struct FrameRect {
    int left = 0;
    int bottom = 0;
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// One change the history can take back and make again. Each entry holds the other side of its change,
// so undoing and redoing are the same exchange: while the change is done the entry holds what was there
// before, while it is undone it holds what the change made.
struct HistoryEntry {
    enum class Kind { Pixels, AddFrame, DeleteFrame, Brush, ImportFrames };

    Kind kind = Kind::Pixels;
    // The frame changed (Pixels), added or deleted (the slot it has while it is in the animation).
    int frame = 0;
    // Pixels: the rectangle changed, and its other content, row after row.
    FrameRect rect;
    std::unique_ptr<std::uint8_t[]> pixels;
    // AddFrame and DeleteFrame: the picture while it is out of the animation.
    Frame picture;
    // ImportFrames: how many frames from `frame` on, and their pictures while they are out.
    int count = 0;
    std::vector<Frame> pictures;
    // The current frame before the change, shown again by Undo.
    int frameBefore = 0;
    // Brush: which brush, and its other size and hardness.
    int brush = 0;
    int brushSize = 0;
    int brushHardness = 0;

    // The state of the document after this change, for telling whether it is the state last saved.
    std::uint64_t serial = 0;

    // Memory held for the entry's pixels.
    std::size_t Bytes() const;
};

// The document's undo history: the changes that Undo takes back, newest last, and those that Redo makes
// again. It holds at most a number of bytes of pixels; past that the oldest changes are dropped first.
// It also tells whether the document is in the state it was last saved in.
class UndoHistory {
public:
    static constexpr std::size_t kDefaultLimit = std::size_t(256) << 20;

    UndoHistory() = default;
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // Adds a change just made: the redo side is dropped, then the oldest changes until the history fits
    // its limit again (a change larger than the limit is dropped too).
    void Push(std::unique_ptr<HistoryEntry> entry);
    bool CanUndo() const { return m_nDone > 0; }
    bool CanRedo() const { return m_nDone < m_entries.size(); }
    // The change Undo takes back next, now counted as undone; null when there is none.
    HistoryEntry* StepBack();
    // The change Redo makes next, now counted as done; null when there is none.
    HistoryEntry* StepForward();

    // Forgets every change; the document's state is then the saved one.
    void Clear();
    // Drops the oldest change; false when there was none.
    bool DropOldest();

    // The state the document is in now is the one in its file.
    void MarkSaved() { m_nSavedSerial = CurrentSerial(); }
    // The state in the file can no longer be reached by undoing or redoing.
    void MarkSavedLost() { m_nSavedSerial = kNoState; }
    bool AtSavedState() const { return m_nSavedSerial == CurrentSerial(); }

    std::size_t Bytes() const { return m_nBytes; }
    std::size_t Limit() const { return m_nLimit; }
    void SetLimit(std::size_t bytes);
    std::size_t UndoCount() const { return m_nDone; }
    std::size_t RedoCount() const { return m_entries.size() - m_nDone; }

private:
    static constexpr std::uint64_t kNoState = ~std::uint64_t(0);

    std::uint64_t CurrentSerial() const { return m_nDone > 0 ? m_entries[m_nDone - 1]->serial : m_nBaseSerial; }
    void ShrinkToLimit();

    std::deque<std::unique_ptr<HistoryEntry>> m_entries; // the first m_nDone are done, the rest undone
    std::size_t m_nDone = 0;
    std::size_t m_nBytes = 0;
    std::size_t m_nLimit = kDefaultLimit;
    std::uint64_t m_nNextSerial = 1;
    std::uint64_t m_nBaseSerial = 0; // the state before the oldest change held
    std::uint64_t m_nSavedSerial = 0;
};
