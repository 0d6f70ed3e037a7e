/*
 * Keeps the undo history as a deque split at m_nDone into done and undone entries, and counts the
 * pixel bytes each entry holds against a limit. Serial numbers stamped by Push let AtSavedState
 * compare the current state with the saved one.
 */
#include "UndoHistory.h"

// Adds PixelCount for each pixel buffer the entry holds; an entry with none, such as a brush
// change, counts 0.
std::size_t HistoryEntry::Bytes() const {
    std::size_t bytes = 0;
    if (pixels) {
        bytes += std::size_t(PixelCount(rect.width, rect.height));
    }
    if (picture.HasPixels()) {
        bytes += std::size_t(PixelCount(picture.GetWidth(), picture.GetHeight()));
    }
    for (const Frame& f : pictures) {
        if (f.HasPixels()) {
            bytes += std::size_t(PixelCount(f.GetWidth(), f.GetHeight()));
        }
    }
    return bytes;
}

void UndoHistory::Push(std::unique_ptr<HistoryEntry> entry) {
    // A new change makes every undone entry unreachable, so they are freed first.
    while (m_entries.size() > m_nDone) {
        m_nBytes -= m_entries.back()->Bytes();
        m_entries.pop_back();
    }
    entry->serial = m_nNextSerial++;
    m_nBytes += entry->Bytes();
    m_entries.push_back(std::move(entry));
    ++m_nDone;
    ShrinkToLimit();
}

HistoryEntry* UndoHistory::StepBack() {
    if (m_nDone == 0) {
        return nullptr;
    }
    return m_entries[--m_nDone].get();
}

HistoryEntry* UndoHistory::StepForward() {
    if (m_nDone == m_entries.size()) {
        return nullptr;
    }
    return m_entries[m_nDone++].get();
}

void UndoHistory::Clear() {
    m_entries.clear();
    m_nDone = 0;
    m_nBytes = 0;
    // A fresh serial matches no surviving entry, and it becomes the saved state.
    m_nBaseSerial = m_nNextSerial++;
    m_nSavedSerial = m_nBaseSerial;
}

bool UndoHistory::DropOldest() {
    if (m_entries.empty()) {
        return false;
    }
    if (m_nDone > 0) {
        // Undone entries are kept only behind done ones: the oldest is always a done one while any is.
        m_nBaseSerial = m_entries.front()->serial;
        --m_nDone;
    } else {
        // Only changes to redo are left: dropping the first cuts every later one off from this state.
        m_nBytes = 0;
        // Every later redo depended on the first one, so all are dropped; m_nBaseSerial stays, as
        // the current state is unchanged.
        m_entries.clear();
        return true;
    }
    m_nBytes -= m_entries.front()->Bytes();
    m_entries.pop_front();
    return true;
}

void UndoHistory::SetLimit(std::size_t bytes) {
    m_nLimit = bytes;
    ShrinkToLimit();
}

void UndoHistory::ShrinkToLimit() {
    while (m_nBytes > m_nLimit && DropOldest()) {
    }
}
