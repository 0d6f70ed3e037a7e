// The operations the views change the animation document through, and its undo history.
#include "COrvaneDoc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int kBoxHandleReach = 40; // a press this close (|dx| + |dy|) to a corner drags it
constexpr int kMinBoxSide = 40;     // a corner drag never makes the box this narrow or less

// Exchanges a rectangle of a frame with a block of the same size, row by row.
void SwapRect(Frame& frame, const FrameRect& rect, std::uint8_t* block) {
    // The rectangle is in frame coordinates with rows counted from the bottom, and the block is
    // packed with stride rect.width. Swapping instead of copying lets one entry serve both
    // directions: each call puts the stored pixels in the frame and the replaced ones in the
    // block, ready for the next step.
    const std::size_t rowLength = std::size_t(frame.GetWidth());
    for (int i = 0; i < rect.height; ++i) {
        std::uint8_t* row = frame.GetPixels() + std::size_t(rect.bottom + i) * rowLength + std::size_t(rect.left);
        std::swap_ranges(row, row + rect.width, block + std::size_t(i) * std::size_t(rect.width));
    }
}

// The rectangle of the dabs of a stroke from (x0, y0) to (x1, y1): each dab covers [x - half, x + half).
FrameRect StrokeRect(const Brush& brush, int x0, int y0, int x1, int y1) {
    // Example: a size 9 brush gives half 4, so a single dab at (10, 10) spans 6 to 14, an 8 by 8
    // rectangle.
    const int half = brush.GetSize() / 2;
    const int left = std::min(x0, x1) - half;
    const int bottom = std::min(y0, y1) - half;
    return {left, bottom, std::max(x0, x1) + half - left, std::max(y0, y1) + half - bottom};
}

FrameRect Union(const FrameRect& a, const FrameRect& b) {
    // An empty a contributes nothing, so its position cannot stretch the union.
    if (a.IsEmpty()) {
        return b;
    }
    const int left = std::min(a.left, b.left);
    const int bottom = std::min(a.bottom, b.bottom);
    const int right = std::max(a.left + a.width, b.left + b.width);
    const int top = std::max(a.bottom + a.height, b.bottom + b.height);
    return {left, bottom, right - left, top - bottom};
}

FrameRect Clip(const FrameRect& r, int width, int height) {
    // Each edge is clamped on its own, so a rectangle partly outside shrinks and one wholly
    // outside ends with zero width or height. For example, {-5, 10, 20, 5} in a 100-wide frame
    // becomes {0, 10, 15, 5}.
    const int left = std::clamp(r.left, 0, width);
    const int bottom = std::clamp(r.bottom, 0, height);
    const int right = std::clamp(r.left + r.width, 0, width);
    const int top = std::clamp(r.bottom + r.height, 0, height);
    return {left, bottom, right - left, top - bottom};
}

} // namespace

void COrvaneDoc::SetModifiedFlag(bool modified) {
    // Marking the document modified tells the history that its saved state can no longer be
    // reached. Marking it clean makes the current history position the saved one.
    if (modified) {
        m_history.MarkSavedLost();
    } else {
        m_history.MarkSaved();
        m_nAutosavedVersion = m_nContentVersion; // the file holds this state: nothing to autosave
    }
    CDocument::SetModifiedFlag(modified);
}

// The modified flag follows the history: the document is clean exactly when the position is the
// saved one.
void COrvaneDoc::SyncModifiedFlag() { CDocument::SetModifiedFlag(!m_history.AtSavedState()); }

bool COrvaneDoc::SetCurrentFrame(int index) {
    // Returns whether the current frame changed. An empty document, or a request for the frame
    // already current, gives false. The index is clamped first, so with 5 frames a request for 9
    // moves to 4.
    if (m_nFrameCount <= 0) {
        return false;
    }
    index = std::clamp(index, 0, m_nFrameCount - 1);
    if (index == m_nCurFrame) {
        return false;
    }
    EndStroke(); // a stroke belongs to the frame it began on
    m_nCurFrame = index;
    return true;
}

void COrvaneDoc::SelectBrush(int index) {
    // Indices out of range are ignored. The eraser and the pen keep separate brush choices, and
    // only the one for the current mode is set.
    if (index < 0 || index >= kBrushCount) {
        return;
    }
    (m_bEraser ? m_nEraserBrush : m_nBrush) = index;
}

void COrvaneDoc::ToggleEraser() { m_bEraser = 1 - m_bEraser; }

void COrvaneDoc::BeginStroke(int x, int y, int intensity) {
    // A stroke begins only in a document that has frames. SaveUndo snapshots the frame before the
    // first dab, and the stroke rectangle starts as that dab's bounds.
    if (m_nFrameCount <= 0) {
        return;
    }
    SaveUndo();
    m_bStroking = true;
    const Brush& brush = ActiveBrush();
    m_strokeRect = StrokeRect(brush, x, y, x, y);
    m_frames[m_nCurFrame].Dab(brush, x, y, m_bEraser, intensity);
}

void COrvaneDoc::ContinueStroke(int x0, int y0, int x1, int y1, int intensity) {
    // Segments count only inside a stroke that BeginStroke opened. Each segment paints, then grows
    // the stroke rectangle so that it covers every dab so far.
    if (!m_bStroking) {
        return;
    }
    const Brush& brush = ActiveBrush();
    m_frames[m_nCurFrame].Stroke(brush, x0, y0, x1, y1, m_bEraser, intensity);
    m_strokeRect = Union(m_strokeRect, StrokeRect(brush, x0, y0, x1, y1));
}

void COrvaneDoc::EndStroke() {
    if (!m_bStroking) {
        return;
    }
    // The flag is cleared before recording, and the whole stroke, however many segments it had,
    // becomes one history entry built from the rectangle it covered.
    m_bStroking = false;
    RecordPixels(m_strokeRect);
}

COrvaneDoc::BoxHandle COrvaneDoc::BoxHandleAt(int x, int y) const {
    // A press picks the first corner within a Manhattan distance below kBoxHandleReach, tested
    // top-left, top-right, bottom-right, bottom-left; a press near none moves the whole box.
    // Example: for a box with left 100 and right 150, a press at (120, top + 5) is 25 from
    // top-left and 35 from top-right, and top-left wins by order.
    const auto near = [&](int cx, int cy) { return std::abs(x - cx) + std::abs(y - cy) < kBoxHandleReach; };
    if (near(m_nBoxLeft, m_nBoxTop)) {
        return BoxHandle::TopLeft;
    }
    if (near(m_nBoxRight, m_nBoxTop)) {
        return BoxHandle::TopRight;
    }
    if (near(m_nBoxRight, m_nBoxBottom)) {
        return BoxHandle::BottomRight;
    }
    if (near(m_nBoxLeft, m_nBoxBottom)) {
        return BoxHandle::BottomLeft;
    }
    return BoxHandle::WholeBox;
}

void COrvaneDoc::DragBox(BoxHandle handle, int dx, int dy) {
    // A whole-box move is all or nothing. It is taken only when all four new coordinates stay
    // inside the picture, so a drag past an edge leaves the box where it was instead of clamping
    // it.
    if (handle == BoxHandle::WholeBox) {
        const int left = m_nBoxLeft + dx, right = m_nBoxRight + dx;
        const int top = m_nBoxTop + dy, bottom = m_nBoxBottom + dy;
        if (left >= 0 && right >= 0 && top >= 0 && bottom >= 0 && left < m_nWidth && right < m_nWidth &&
            top < m_nHeight && bottom < m_nHeight) {
            m_nBoxLeft = left;
            m_nBoxRight = right;
            m_nBoxTop = top;
            m_nBoxBottom = bottom;
        }
        return;
    }
    // Each edge is tested and taken on its own.
    const bool leftEdge = handle == BoxHandle::TopLeft || handle == BoxHandle::BottomLeft;
    const bool topEdge = handle == BoxHandle::TopLeft || handle == BoxHandle::TopRight;
    if (leftEdge) {
        const int left = m_nBoxLeft + dx;
        // A corner move keeps each side longer than kMinBoxSide and the edge inside the picture.
        // With left 100 and right 150, dx = 20 gives 120, which is not below 150 - 40 = 110, so
        // the left edge stays while the vertical move may still be taken.
        if (left < m_nBoxRight - kMinBoxSide && left >= 0) {
            m_nBoxLeft = left;
        }
    } else {
        const int right = m_nBoxRight + dx;
        if (right > m_nBoxLeft + kMinBoxSide && right < m_nWidth) {
            m_nBoxRight = right;
        }
    }
    if (topEdge) {
        const int top = m_nBoxTop + dy;
        if (top < m_nBoxBottom - kMinBoxSide && top >= 0) {
            m_nBoxTop = top;
        }
    } else {
        const int bottom = m_nBoxBottom + dy;
        if (bottom > m_nBoxTop + kMinBoxSide && bottom < m_nHeight) {
            m_nBoxBottom = bottom;
        }
    }
}

// The default rate of 25 is the same as the PAL choice in Frame Settings.
void COrvaneDoc::ResetViewSettings() {
    m_bOnionSkin = 0;
    m_nOnionCount = 0;
    m_nFrameRate = 25;
    m_bShowEveryFrame = 0;
}

void COrvaneDoc::SetPlaybackSettings(int frameRate, int showEveryFrame) {
    m_nFrameRate = frameRate;
    m_bShowEveryFrame = showEveryFrame;
}

void COrvaneDoc::RecordPixels(FrameRect rect) {
    // The rectangle is clipped to the picture first. If nothing is left, or m_bUndoReady is clear,
    // no entry is made and only the modified flag is refreshed.
    rect = Clip(rect, m_nWidth, m_nHeight);
    if (rect.IsEmpty() || !m_bUndoReady) {
        SyncModifiedFlag();
        return;
    }
    // The frame is touched before allocating, so it counts as changed even when the entry cannot
    // be made.
    Touch(m_nCurFrame);
    // Taken from the snapshot the change already made, so the change itself copied nothing extra.
    auto entry = std::unique_ptr<HistoryEntry>(new (std::nothrow) HistoryEntry);
    // Both allocations use nothrow, so a shortage shows up as a null pointer handled just below
    // instead of an exception.
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[std::size_t(PixelCount(rect.width, rect.height))]);
    if (!entry || !block) {
        // Without room for the change the history cannot lead back to the saved state any more.
        m_history.Clear();
        m_history.MarkSavedLost();
        SyncModifiedFlag();
        return;
    }
    // The block takes the rectangle's rows from m_undoFrame, the picture as it was before the
    // change, packed with stride rect.width as SwapRect expects.
    for (int i = 0; i < rect.height; ++i) {
        const std::size_t start = std::size_t(rect.bottom + i) * std::size_t(m_nWidth) + std::size_t(rect.left);
        std::memcpy(block.get() + std::size_t(i) * std::size_t(rect.width), m_undoFrame.GetPixels() + start,
                    std::size_t(rect.width));
    }
    // Clearing m_bUndoReady uses up the snapshot: a later RecordPixels records nothing until the
    // flag is set again.
    m_bUndoReady = 0;
    entry->kind = HistoryEntry::Kind::Pixels;
    entry->frame = m_nCurFrame;
    entry->frameBefore = m_nCurFrame;
    entry->rect = rect;
    entry->pixels = std::move(block);
    Record(std::move(entry));
}

void COrvaneDoc::RecordBrush(int index, int size, int hardness) {
    // A brush change counts as a content change, as does a frame removal in RemoveFrame.
    ++m_nContentVersion;
    auto entry = std::make_unique<HistoryEntry>();
    entry->kind = HistoryEntry::Kind::Brush;
    entry->frame = m_nCurFrame;
    entry->frameBefore = m_nCurFrame;
    entry->brush = index;
    entry->brushSize = size;
    entry->brushHardness = hardness;
    Record(std::move(entry));
}

void COrvaneDoc::Record(std::unique_ptr<HistoryEntry> entry) {
    // Every entry goes through here, so the modified flag is recomputed after each push.
    m_history.Push(std::move(entry));
    SyncModifiedFlag();
}

void COrvaneDoc::InsertFrame(int index, Frame& picture) {
    // Frames from index upward move one slot higher. The loop works down from the top, so each
    // HandOver targets a slot whose buffer was just passed on, and the slot at m_nFrameCount
    // receives the top frame. Frame versions move with their pictures.
    for (int k = m_nFrameCount; k > index; --k) {
        m_frames[k - 1].HandOver(m_frames[k]);
        m_frameVersions[k] = m_frameVersions[k - 1];
    }
    // The given picture loses its buffer to the slot and keeps only its size.
    picture.HandOver(m_frames[index]);
    Touch(index);
    m_nFrameCount += 1;
}

void COrvaneDoc::RemoveFrame(int index, Frame& picture) {
    // picture's old buffer is freed first because HandOver overwrites the target's pointer without
    // freeing it. The frames above then slide down one slot, leaving the old top slot with no
    // buffer.
    picture.Free();
    m_frames[index].HandOver(picture);
    for (int k = index; k < m_nFrameCount - 1; ++k) {
        m_frames[k + 1].HandOver(m_frames[k]);
        m_frameVersions[k] = m_frameVersions[k + 1];
    }
    m_nFrameCount -= 1;
    ++m_nContentVersion; // the frame count changed
}

void COrvaneDoc::Exchange(HistoryEntry& entry, bool undo) {
    switch (entry.kind) {
    case HistoryEntry::Kind::Pixels:
        // The change's own frame first: it is never written into another one.
        if (m_nCurFrame != entry.frame) {
            m_nCurFrame = entry.frame;
            m_nOnionCount = 0;
        }
        // The swap leaves the entry holding the pixels just replaced, so the same entry applies
        // the opposite way on the next step.
        SwapRect(m_frames[entry.frame], entry.rect, entry.pixels.get());
        Touch(entry.frame);
        break;
    case HistoryEntry::Kind::AddFrame:
    case HistoryEntry::Kind::DeleteFrame: {
        // A redone AddFrame and an undone DeleteFrame insert; the other two cases remove. Removing
        // after an add returns to frameBefore, and removing after a delete stays at the removed
        // index; both are capped at the new last frame.
        const bool insert = (entry.kind == HistoryEntry::Kind::AddFrame) != undo;
        if (insert) {
            InsertFrame(entry.frame, entry.picture);
            m_nCurFrame = entry.frame;
        } else {
            RemoveFrame(entry.frame, entry.picture);
            m_nCurFrame = std::min(entry.kind == HistoryEntry::Kind::AddFrame ? entry.frameBefore : entry.frame,
                                   m_nFrameCount - 1);
        }
        m_bOnionSkin = 0;
        m_nOnionCount = 0;
        break;
    }
    case HistoryEntry::Kind::ImportFrames:
        if (undo) {
            // Undo removes the imported frames from the last one down, so each index still points
            // at its frame, and stores them in pictures sized to hold them. Redo inserts them back
            // in order and then clears the list of emptied frames.
            entry.pictures.resize(std::size_t(entry.count));
            for (int i = entry.count - 1; i >= 0; --i) {
                RemoveFrame(entry.frame + i, entry.pictures[std::size_t(i)]);
            }
            m_nCurFrame = std::min(entry.frameBefore, m_nFrameCount - 1);
        } else {
            for (int i = 0; i < entry.count; ++i) {
                InsertFrame(entry.frame + i, entry.pictures[std::size_t(i)]);
            }
            entry.pictures.clear();
            m_nCurFrame = entry.frame;
        }
        m_bOnionSkin = 0;
        m_nOnionCount = 0;
        break;
    case HistoryEntry::Kind::Brush: {
        // The brush values are swapped with the entry's, so the entry keeps what the brush held
        // before this step, ready for the opposite one.
        Brush& brush = m_brushes[entry.brush];
        const int size = brush.GetSize();
        const int hardness = brush.GetHardness();
        brush.Set(entry.brushSize, entry.brushHardness);
        ++m_nContentVersion;
        entry.brushSize = size;
        entry.brushHardness = hardness;
        if (m_onBrushesChanged) {
            m_onBrushesChanged();
        }
        break;
    }
    }
}
