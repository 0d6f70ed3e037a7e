#include "COrvaneDoc.h"

#include "doc/AnimationReader.h"
#include "doc/CNewAnimationDlg.h"
#include "framework/CArchive.h"
#include "framework/Messages.h"
#include "playback/SoundTrack.h"
#include "playback/SteadyClock.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

struct DefaultBrush {
    int size;
    int hardness;
};
constexpr DefaultBrush kDefaultBrushes[COrvaneDoc::kBrushCount] = {
    {2, 20}, {3, 20}, {4, 20}, {5, 20}, {6, 20}, {5, 0}, {10, 0}, {15, 0}, {20, 0}, {25, 0},
};

// Memory the undo history holds is given up, oldest changes first, before an allocation is refused.
class HistoryReleasingGauge : public CMemoryGauge {
public:
    HistoryReleasingGauge(const CMemoryGauge& memory, UndoHistory& history) : m_memory(memory), m_history(history) {}
    bool CanAllocate(std::uint64_t bytes) const override {
        while (!m_memory.CanAllocate(bytes)) {
            if (!m_history.DropOldest()) {
                return false;
            }
        }
        return true;
    }

private:
    const CMemoryGauge& m_memory;
    UndoHistory& m_history;
};

} // namespace

COrvaneDoc::COrvaneDoc()
    : m_systemClock(std::make_unique<SteadyClock>()), m_pClock(m_systemClock.get()),
      m_sound(std::make_unique<SoundTrack>()) {
    for (int i = 0; i < kBrushCount; ++i) {
        m_brushes[i].Set(kDefaultBrushes[i].size, kDefaultBrushes[i].hardness);
    }
    RegisterCommands();
}

COrvaneDoc::~COrvaneDoc() = default;

bool COrvaneDoc::RoomForFrames(int width, int height, std::uint64_t frames) {
    return HistoryReleasingGauge(Memory(), m_history).CanAllocate(PixelCount(width, height) * frames);
}

bool COrvaneDoc::FramesFit(int width, int height, std::uint64_t frames) {
    if (RoomForFrames(width, height, frames)) {
        return true;
    }
    Prompt().Message(msg::kNotEnoughMemory);
    return false;
}

bool COrvaneDoc::OnNewDocument() {
    CNewAnimationDlg dlg;
    if (Dialogs().DoModal(dlg) == IDCANCEL) {
        return false;
    }
    const int height = dlg.m_nYDim;
    // Always 1 to 4 pixels wider than asked, so every row is a whole number of 4-byte words.
    const int width = dlg.m_nXDim - dlg.m_nXDim % 4 + 4;

    // Everything is allocated before the old animation is let go, so a refusal changes nothing.
    Frame first;
    Frame undo;
    Frame clip;
    if (!FramesFit(width, height, 3)) {
        return false;
    }
    if (!first.Create(width, height) || !undo.Create(width, height) || !clip.Create(width, height)) {
        Prompt().Message(msg::kNotEnoughMemory);
        return false;
    }
    // The framework's step comes after the dialog: a cancelled or refused New keeps the path name and
    // the modified flag of the animation that stays on screen.
    if (!CDocument::OnNewDocument()) {
        return false;
    }
    for (Frame& frame : m_frames) {
        frame.Free();
    }
    m_nHeight = height;
    m_nWidth = width;
    first.Fill(255);
    first.HandOver(m_frames[0]);
    m_undoFrame.Free();
    undo.HandOver(m_undoFrame);
    m_clipFrame.Free();
    clip.HandOver(m_clipFrame);
    m_nFrameCount = 1;
    m_nCurFrame = 0;
    m_bUndoReady = 0;
    m_bClipReady = 0;
    m_bEraser = 0;
    m_bViewsReady = 0;
    m_nOnionCount = 0;
    m_bStroking = false;
    m_history.Clear();
    TouchAll();
    ForgetAutosave();
    ++m_nContentsSerial;
    UpdateAllViews(HINT_CANVAS);
    return true;
}

void COrvaneDoc::SaveUndo() {
    EndStroke(); // a key pressed while the button is held: the stroke so far is one change
    std::memcpy(m_undoFrame.GetPixels(), m_frames[m_nCurFrame].GetPixels(), PixelCount(m_nWidth, m_nHeight));
    m_bUndoReady = 1;
    // The change that follows is recorded in the history, which then decides the flag again.
    CDocument::SetModifiedFlag(true);
}

void COrvaneDoc::ToggleOnionFrame(int index) {
    if (index < 0 || index >= m_nFrameCount) {
        return;
    }
    int* const begin = m_anOnionFrames;
    int* const end = begin + m_nOnionCount;
    int* const found = std::find(begin, end, index);
    if (found != end) {
        std::copy(found + 1, end, found);
        --m_nOnionCount;
    } else {
        if (m_nOnionCount == kOnionSlots) {
            // The list is full of entries made at earlier current frames: the oldest makes room.
            std::copy(begin + 1, end, begin);
            --m_nOnionCount;
        }
        m_anOnionFrames[m_nOnionCount++] = index;
    }
    UpdateAllViews(HINT_CANVAS | HINT_TIMELINE);
}

SerializeStatus COrvaneDoc::Serialize(CArchive& ar) { return ar.IsStoring() ? Store(ar) : Load(ar); }

SerializeStatus COrvaneDoc::Store(CArchive& ar) {
    StoreHeader(ar);
    for (int i = 0; i < m_nFrameCount; ++i) {
        m_frames[i].Serialize(ar);
    }
    StoreBrushes(ar);
    return ar.Failed() ? SerializeStatus::BadFormat : SerializeStatus::Done;
}

void COrvaneDoc::StoreHeader(CArchive& ar) const {
    ar.WriteInt32(m_nFrameCount);
    ar.WriteInt32(m_nCurFrame);
    ar.WriteInt32(m_bEraser);
    ar.WriteInt32(m_nWidth);
    ar.WriteInt32(m_nHeight);
    ar.WriteInt32(m_bEraser);
    ar.WriteInt32(m_nBrush);
    ar.WriteInt32(m_nEraserBrush);
}

void COrvaneDoc::StoreBrushes(CArchive& ar) {
    for (Brush& brush : m_brushes) {
        brush.Serialize(ar);
    }
}

// Reads the whole animation into a staging area and replaces the open one only once all of it has
// been read and checked, so a broken file leaves the open animation as it was.
SerializeStatus COrvaneDoc::Load(CArchive& ar) {
    const HistoryReleasingGauge memory(Memory(), m_history);
    StagedAnimation staged;
    const SerializeStatus status = ReadAnimation(ar, memory, staged);
    if (status != SerializeStatus::Done) {
        return status;
    }
    const AnimationHeader& h = staged.header;
    for (Frame& frame : m_frames) {
        frame.Free();
    }
    for (int i = 0; i < h.frameCount; ++i) {
        staged.frames[i].HandOver(m_frames[i]);
    }
    m_nFrameCount = h.frameCount;
    m_nCurFrame = h.currentFrame;
    m_bEraser = h.eraser; // the second copy is the one that stays
    m_nWidth = h.width;
    m_nHeight = h.height;
    m_nBrush = h.brush;
    m_nEraserBrush = h.eraserBrush;
    for (int i = 0; i < kBrushCount; ++i) {
        m_brushes[i].Set(staged.brushes[i].size, staged.brushes[i].hardness);
    }
    m_bViewsReady = 0;
    m_undoFrame.Free();
    staged.undo.HandOver(m_undoFrame);
    m_clipFrame.Free();
    staged.clip.HandOver(m_clipFrame);
    m_bClipReady = 0;
    m_bUndoReady = 0;
    m_nOnionCount = 0;
    m_bStroking = false;
    m_history.Clear();
    TouchAll();
    ForgetAutosave();
    ++m_nContentsSerial;
    UpdateAllViews(HINT_CANVAS);
    return SerializeStatus::Done;
}
