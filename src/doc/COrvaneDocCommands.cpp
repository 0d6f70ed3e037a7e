// The frame editing commands of the animation document.
#include "COrvaneDoc.h"

#include "canvas/CBrushSettingsDlg.h"
#include "doc/CFrameSettingsDlg.h"
#include "export/CExportDriver.h"
#include "export/CExportProgress.h"
#include "framework/CommandIds.h"
#include "framework/Messages.h"
#include "playback/SoundTrack.h"

#include <algorithm>
#include <cstring>

// Each command gets a handler and an update rule that sets its menu state. Several handlers below
// act without checking again and rely on these rules, so a rule change can let a handler run in a
// state it does not expect. always is a default-constructed rule, given to commands that have no
// condition here.
void COrvaneDoc::RegisterCommands() {
    const auto always = CCommandTable::UpdateRule{};
    m_commands.Add(ID_EDIT_CLEAR_FRAME, [this] { OnClearFrame(); }, always);
    // Add Frame, and Import further down, are enabled only while the frame count is below
    // kMaxFrames.
    m_commands.Add(
        ID_FRAME_ADD, [this] { OnAddFrame(); }, [this](CCmdUI& ui) { ui.Enable(m_nFrameCount < kMaxFrames); });
    // Delete is disabled when there is a single frame, so this command cannot remove a document's
    // last frame; OnDeleteFrame itself does not check.
    m_commands.Add(
        ID_FRAME_DELETE, [this] { OnDeleteFrame(); }, [this](CCmdUI& ui) { ui.Enable(m_nFrameCount != 1); });
    m_commands.Add(
        ID_EDIT_UNDO, [this] { OnEditUndo(); }, [this](CCmdUI& ui) { ui.Enable(m_history.CanUndo()); });
    m_commands.Add(
        ID_EDIT_REDO, [this] { OnEditRedo(); }, [this](CCmdUI& ui) { ui.Enable(m_history.CanRedo()); });
    m_commands.Add(ID_EDIT_COPY, [this] { OnEditCopy(); }, always);
    // Both pastes need m_bClipReady, which OnEditCopy sets; until then there is no block to paste.
    m_commands.Add(
        ID_EDIT_PASTE, [this] { OnEditPaste(); }, [this](CCmdUI& ui) { ui.Enable(m_bClipReady != 0); });
    m_commands.Add(
        ID_EDIT_PASTE_LINES, [this] { OnPasteLines(); }, [this](CCmdUI& ui) { ui.Enable(m_bClipReady != 0); });
    // Box selection and onion skin show a check mark taken from their 0/1 flags.
    m_commands.Add(
        ID_EDIT_BOX_SELECTION, [this] { OnBoxSelection(); }, [this](CCmdUI& ui) { ui.SetCheck(m_bBoxSelect != 0); });
    m_commands.Add(
        ID_VIEW_ONION_SKIN, [this] { OnOnionSkin(); }, [this](CCmdUI& ui) { ui.SetCheck(m_bOnionSkin != 0); });
    // GoToFrame uses the index it is given, so these rules are what keep First, Previous, Next and
    // Last in range. With 5 frames and frame 4 current, notLast is false and Next and Last are
    // disabled; at frame 0, First and Previous are.
    const auto notFirst = [this](CCmdUI& ui) { ui.Enable(m_nCurFrame > 0); };
    const auto notLast = [this](CCmdUI& ui) { ui.Enable(m_nCurFrame < m_nFrameCount - 1); };
    m_commands.Add(ID_FRAME_FIRST, [this] { OnFirstFrame(); }, notFirst);
    m_commands.Add(ID_FRAME_PREVIOUS, [this] { OnPreviousFrame(); }, notFirst);
    m_commands.Add(ID_FRAME_NEXT, [this] { OnNextFrame(); }, notLast);
    m_commands.Add(ID_FRAME_LAST, [this] { OnLastFrame(); }, notLast);
    // Revert needs a file to reload from, so it is disabled until the document has a path.
    m_commands.Add(
        ID_FILE_REVERT, [this] { OnRevertToSaved(); }, [this](CCmdUI& ui) { ui.Enable(!GetPathName().empty()); });
    m_commands.Add(ID_EDIT_BRUSH_SETTINGS, [this] { OnBrushSettings(); }, always);
    m_commands.Add(ID_FRAME_SETTINGS, [this] { OnFrameSettings(); }, always);
    m_commands.Add(ID_FRAME_PLAY, [this] { OnPlay(); }, always);
    m_commands.Add(ID_AUDIO_LOAD, [this] { OnAudioLoad(); }, always);
    m_commands.Add(
        ID_AUDIO_SOUND, [this] { OnSoundToggle(); },
        [this](CCmdUI& ui) {
            // The sound item is enabled once a track is loaded and checked only when the track is
            // both loaded and switched on, so an unloaded track shows unchecked whatever SoundOn
            // returns.
            ui.Enable(m_sound->Loaded() != 0);
            ui.SetCheck(m_sound->Loaded() != 0 && m_sound->SoundOn() != 0);
        });
    m_commands.Add(ID_FILE_EXPORT, [this] { OnExport(); }, always);
    m_commands.Add(
        ID_FILE_IMPORT, [this] { OnImport(); }, [this](CCmdUI& ui) { ui.Enable(m_nFrameCount < kMaxFrames); });
    // Cut has no handler and so stays disabled.
}

void COrvaneDoc::OnClearFrame() {
    if (!Prompt().AskYesNo("Are you sure you want to clear the frame?")) {
        return;
    }
    // SaveUndo must run before Fill so that its snapshot holds the old picture; RecordPixels then
    // stores the full-frame rectangle from that snapshot as one undo entry.
    SaveUndo();
    m_frames[m_nCurFrame].Fill(255);
    RecordPixels({0, 0, m_nWidth, m_nHeight});
    UpdateAllViews(HINT_CANVAS);
}

void COrvaneDoc::OnAddFrame() {
    // An open stroke is closed first, so it is recorded against the frame it was drawn on before
    // the frames shift.
    EndStroke();
    // The blank frame is made first, so a refusal leaves the store as it was.
    Frame blank;
    // When FramesFit refuses, the method returns without a message of its own.
    if (!FramesFit(m_nWidth, m_nHeight, 1)) {
        return;
    }
    // Create leaves the pixels undefined, which is why a white Fill follows.
    if (!blank.Create(m_nWidth, m_nHeight)) {
        Prompt().Message(msg::kNotEnoughMemory);
        return;
    }
    blank.Fill(255);
    auto entry = std::make_unique<HistoryEntry>();
    entry->kind = HistoryEntry::Kind::AddFrame;
    // frame is where the new picture goes and frameBefore is where undo returns. With 3 frames on
    // frame 1, the blank goes to index 2, the count becomes 4 and frame 2 becomes current; undo
    // removes index 2 and goes back to min(1, 3 - 1) = 1.
    entry->frame = m_nCurFrame + 1;
    entry->frameBefore = m_nCurFrame;
    // InsertFrame takes blank's buffer, so blank ends with none and its destructor frees nothing.
    // The entry's picture stays empty until an undo removes the frame into it.
    InsertFrame(m_nCurFrame + 1, blank);
    m_nCurFrame += 1;
    // Onion skinning is switched off and its count reset whenever the frame list changes: here, in
    // delete and in Exchange.
    m_bOnionSkin = 0;
    m_nOnionCount = 0;
    Record(std::move(entry));
    UpdateAllViews(HINT_CANVAS | HINT_TIMELINE);
}

void COrvaneDoc::OnDeleteFrame() {
    EndStroke();
    // Undoable now: the deleted picture waits in the history.
    if (!Prompt().AskYesNo("Are you sure you want to delete this frame?")) {
        return;
    }
    auto entry = std::make_unique<HistoryEntry>();
    entry->kind = HistoryEntry::Kind::DeleteFrame;
    entry->frame = m_nCurFrame;
    entry->frameBefore = m_nCurFrame;
    // RemoveFrame moves the frame's buffer into entry->picture instead of freeing it, so undo can
    // insert that same picture back at entry->frame.
    RemoveFrame(m_nCurFrame, entry->picture);
    // Deleting the top frame leaves the index one past the end, so it steps back. With 3 frames on
    // frame 2, the count becomes 2 and frame 1 becomes current; otherwise the next frame slides
    // into the same index.
    if (m_nCurFrame == m_nFrameCount) {
        m_nCurFrame -= 1;
    }
    m_bOnionSkin = 0;
    m_nOnionCount = 0;
    Record(std::move(entry));
    UpdateAllViews(HINT_CANVAS | HINT_TIMELINE);
}

void COrvaneDoc::OnEditUndo() { StepHistory(HistoryStep::Back); }

void COrvaneDoc::OnEditRedo() { StepHistory(HistoryStep::Forward); }

// Undo and redo share this path. The history returns the entry to apply, or null at either end,
// and then nothing happens. Exchange gets the direction because frame entries insert or remove
// depending on it.
void COrvaneDoc::StepHistory(HistoryStep step) {
    EndStroke();
    const bool undo = step == HistoryStep::Back;
    if (HistoryEntry* entry = undo ? m_history.StepBack() : m_history.StepForward()) {
        Exchange(*entry, undo);
        // The modified flag is recomputed, since a step can land back on the saved state.
        SyncModifiedFlag();
        UpdateAllViews(HINT_CANVAS | HINT_TIMELINE);
    }
}

void COrvaneDoc::OnEditCopy() {
    // Copy changes no frame and adds no history entry; it only fills m_clipFrame and the clip
    // size. The clip keeps m_nWidth as its row stride whatever the block's width, and PasteBlock
    // reads it the same way.
    const std::uint8_t* frame = m_frames[m_nCurFrame].GetPixels();
    std::uint8_t* clip = m_clipFrame.GetPixels();
    if (!m_bBoxSelect) {
        std::memcpy(clip, frame, PixelCount(m_nWidth, m_nHeight));
        m_nClipWidth = m_nWidth;
        m_nClipHeight = m_nHeight;
    } else {
        // Only the part of the box inside the picture is copied: a box that reaches past a small
        // picture's edges gives a smaller block, which still fits the clipboard.
        const int xmin = std::max(std::min(m_nBoxLeft, m_nBoxRight), 0);
        const int xmax = std::min(std::max(m_nBoxLeft, m_nBoxRight), m_nWidth);
        const int ymin = std::max(std::min(m_nBoxTop, m_nBoxBottom), 0);
        const int ymax = std::min(std::max(m_nBoxTop, m_nBoxBottom), m_nHeight);
        // A span that falls outside the picture comes out negative and is clamped to 0, so nothing
        // is copied but m_bClipReady is still set.
        m_nClipWidth = std::max(xmax - xmin, 0);
        m_nClipHeight = std::max(ymax - ymin, 0);
        // The box's y counts from the top while frame rows are stored bottom row first, so the
        // box's lower edge ymax becomes frame row m_nHeight - ymax. With height 100 and a box from
        // y 10 to 30, frame rows 70 to 89 are copied, lowest first.
        for (int i = 0; i < m_nClipHeight; ++i) {
            std::memcpy(clip + std::size_t(i) * std::size_t(m_nWidth),
                        frame + std::size_t(m_nHeight - ymax + i) * std::size_t(m_nWidth) + std::size_t(xmin),
                        std::size_t(m_nClipWidth));
        }
    }
    m_bClipReady = 1;
}

void COrvaneDoc::PasteBlock(bool lines) {
    // SaveUndo snapshots the frame before any byte changes. RecordPixels at the end stores only
    // the written rectangle, taken from that snapshot.
    SaveUndo();
    int left = 0;   // frame column of the block's left edge
    int bottom = 0; // bottom-up frame row of the block's bottom row
    // Without box selection the block lands at column 0, row 0, the bottom-left corner, which is
    // where a whole-frame copy came from.
    if (m_bBoxSelect) {
        // The box's corner cut to the picture, as Copy cuts it: a block copied from a box that reaches
        // past the picture's edges goes back where it came from.
        left = std::max(std::min(m_nBoxLeft, m_nBoxRight), 0);
        bottom = m_nHeight - std::min(std::max(m_nBoxTop, m_nBoxBottom), m_nHeight);
    }
    // Block rows and columns whose targets lie inside the picture; the rest are dropped.
    const int rowBegin = std::max(0, -bottom);
    const int rowEnd = std::min(m_nClipHeight, m_nHeight - bottom);
    const int colBegin = std::max(0, -left);
    const int colEnd = std::min(m_nClipWidth, m_nWidth - left);
    std::uint8_t* frame = m_frames[m_nCurFrame].GetPixels();
    const std::uint8_t* clip = m_clipFrame.GetPixels();
    for (int i = rowBegin; i < rowEnd; ++i) {
        const std::uint8_t* from = clip + std::size_t(i) * std::size_t(m_nWidth);
        std::uint8_t* to = frame + std::size_t(bottom + i) * std::size_t(m_nWidth) + left;
        // Worked multiply: a block byte of 128 over a frame byte of 200 gives 128 * 200 / 255 =
        // 100 after integer division. The product is at most 65025, so int holds it.
        for (int j = colBegin; j < colEnd; ++j) {
            // Lines multiply: white leaves the frame as it is, black inks it, grays darken in proportion.
            to[j] = lines ? std::uint8_t(from[j] * to[j] / 255) : from[j];
        }
    }
    // The recorded rectangle is exactly the area written. When nothing fits it is empty, and
    // RecordPixels only refreshes the modified flag.
    RecordPixels({left + colBegin, bottom + rowBegin, colEnd - colBegin, rowEnd - rowBegin});
    UpdateAllViews(HINT_CANVAS);
}

void COrvaneDoc::OnEditPaste() { PasteBlock(false); }

void COrvaneDoc::OnPasteLines() { PasteBlock(true); }

void COrvaneDoc::OnBoxSelection() {
    // 1 - flag flips between 0 and 1, provided the flag holds one of those two values.
    m_bBoxSelect = 1 - m_bBoxSelect;
    UpdateAllViews(HINT_CANVAS);
}

void COrvaneDoc::OnOnionSkin() {
    m_bOnionSkin = 1 - m_bOnionSkin;
    m_nOnionCount = 0;
    UpdateAllViews(HINT_CANVAS);
}

// Every frame button ends an open stroke so that it is recorded on its own frame, and it zeroes
// the onion count before the views redraw.
void COrvaneDoc::GoToFrame(int index) {
    EndStroke();
    m_nCurFrame = index;
    m_nOnionCount = 0;
    UpdateAllViews(HINT_CANVAS | HINT_TIMELINE);
}

void COrvaneDoc::OnFirstFrame() { GoToFrame(0); }

void COrvaneDoc::OnPreviousFrame() { GoToFrame(m_nCurFrame - 1); }

void COrvaneDoc::OnNextFrame() { GoToFrame(m_nCurFrame + 1); }

void COrvaneDoc::OnLastFrame() { GoToFrame(m_nFrameCount - 1); }

void COrvaneDoc::OnRevertToSaved() {
    // No keeps the document as it is; Yes reloads it through OnOpenDocument from GetPathName.
    if (!Prompt().AskYesNo("Are you sure? You will lose changes since last save!")) {
        return;
    }
    OnOpenDocument(GetPathName());
}

void COrvaneDoc::OnBrushSettings() {
    // An open stroke is recorded first, so its entry comes before the brush entry in the history.
    EndStroke();
    const int index = ActiveBrushIndex();
    Brush& brush = m_brushes[index];
    CBrushSettingsDlg dlg;
    dlg.m_nSize = brush.GetSize();
    dlg.m_nHardness = brush.GetHardness();
    // Cancel leaves the brush and the history untouched; any other result applies the dialog's
    // values.
    if (Dialogs().DoModal(dlg) == IDCANCEL) {
        return;
    }
    // The old values are read just before Set, and RecordBrush stores them so that Exchange can
    // swap them back on undo.
    const int oldSize = brush.GetSize();
    const int oldHardness = brush.GetHardness();
    brush.Set(dlg.m_nSize, dlg.m_nHardness);
    RecordBrush(index, oldSize, oldHardness);
    // The brushes-changed callback is optional and is called only when it is set.
    if (m_onBrushesChanged) {
        m_onBrushesChanged();
    }
}

void COrvaneDoc::OnFrameSettings() {
    CFrameSettingsDlg dlg;
    // The dialog opens on the custom choice showing the current rate, so accepting it unchanged
    // sets the same rate through the kCustom case.
    dlg.m_nRateChoice = CFrameSettingsDlg::kCustom;
    dlg.m_nCustomRate = std::uint32_t(m_nFrameRate);
    dlg.m_bShowEvery = m_bShowEveryFrame;
    // Only IDOK applies the settings; any other result returns.
    if (Dialogs().DoModal(dlg) != IDOK) {
        return;
    }
    int rate = m_nFrameRate;
    // PAL and NTSC map to 25 and 30. Any other choice, such as -1 when no rate button is checked,
    // keeps the current rate, while Show Every Frame is still applied.
    switch (dlg.m_nRateChoice) {
    case CFrameSettingsDlg::kPal:
        rate = 25;
        break;
    case CFrameSettingsDlg::kNtsc:
        rate = 30;
        break;
    case CFrameSettingsDlg::kCustom:
        rate = int(dlg.m_nCustomRate);
        break;
    default:
        break;
    }
    SetPlaybackSettings(rate, dlg.m_bShowEvery);
    UpdateAllViews(HINT_TIMELINE);
}

void COrvaneDoc::OnExport() {
    // With no progress object set, the export reports to a local silent one. It lives in this
    // stack frame, which outlasts the driver's OnExport call, so the driver's reference stays
    // valid throughout.
    SilentExportProgress silent;
    CExportDriver driver(*this, m_pExportProgress != nullptr ? *m_pExportProgress : silent, m_pFolderChooser,
                         m_pCompressorChooser, m_pExportSettings);
    driver.OnExport();
}
