#pragma once

#include "doc/Brush.h"
#include "doc/Frame.h"
#include "framework/CCommandTable.h"
#include "framework/CDocument.h"

#include <cstdint>
#include <functional>
#include <memory>

// View hints: bits of UpdateAllViews' hint; each view acts on its own bit only.
constexpr int HINT_CANVAS = 1;   // rebuild the canvas picture of the current frame and repaint
constexpr int HINT_TIMELINE = 2; // recompute the timeline and show the frame number

class WaveOut;

// The sample block handed to the wave output device; one serves all sound output.
struct WaveHeader {
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
};

// The animation document: the frame store, the ten brushes and the editing state, with the frame
// editing commands.
class COrvaneDoc : public CDocument {
public:
    static constexpr int kFrameSlots = 500;
    static constexpr int kMaxFrames = 499; // the commands never fill the last slot
    static constexpr int kBrushCount = 10;
    static constexpr int kOnionSlots = 8;

    COrvaneDoc();
    ~COrvaneDoc() override;

    bool OnNewDocument() override;
    SerializeStatus Serialize(CArchive& ar) override;

    // Copies the current frame into the undo picture and marks the document modified.
    void SaveUndo();
    // Adds index to the onion list, or removes it if listed; indexes outside the animation do nothing.
    void ToggleOnionFrame(int index);

    // The brush strokes paint with now: the eraser's brush in eraser mode, else the drawing brush.
    Brush& ActiveBrush() { return m_brushes[m_bEraser ? m_nEraserBrush : m_nBrush]; }

    // Starts the sound of `count` frames from frame `first`. Sound output arrives with the sound track;
    // until then there is nothing to play.
    int PlaySoundSpan(int first, int count);
    // Samples per second of the loaded track, or -1 without one.
    int GetSoundRate() const;

    // Menu, key and button commands of the document, with their update rules.
    const CCommandTable& Commands() const { return m_commands; }
    // Called when the brushes' pictures must be rebuilt (the palette's RefreshBrushButtons).
    void SetBrushesChangedHandler(std::function<void()> handler) { m_onBrushesChanged = std::move(handler); }

    // Command handlers.
    void OnClearFrame();
    void OnAddFrame();
    void OnDeleteFrame();
    void OnEditUndo();
    void OnEditCopy();
    void OnEditPaste();
    void OnPasteLines();
    void OnBoxSelection();
    void OnOnionSkin();
    void OnFirstFrame();
    void OnPreviousFrame();
    void OnNextFrame();
    void OnLastFrame();
    void OnRevertToSaved();
    void OnBrushSettings();
    void OnFrameSettings();

    // Sound track (filled in by the sound commands).
    char m_szSoundPath[600] = {};
    int m_bSoundOn = 1;
    std::unique_ptr<std::uint8_t[]> m_pSoundFormat;
    WaveOut* m_hWaveOut = nullptr;
    // Editing pictures.
    Frame m_undoFrame;
    Frame m_clipFrame;
    int m_nClipWidth = 0;
    int m_nClipHeight = 0;
    int m_bSoundLoaded = 0;
    int m_nSoundBytes = 0;
    std::unique_ptr<std::uint8_t[]> m_pSoundData;
    WaveHeader m_waveHeader;
    // Onion skin list and view handshake.
    int m_nOnionCount = 0;
    int m_anOnionFrames[kOnionSlots] = {};
    int m_bViewsReady = 0;
    // Brushes and frames.
    int m_nBrush = 0;
    int m_nEraserBrush = 9;
    int m_nCurFrame = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrameCount = 0;
    int m_bUndoReady = 0;
    int m_bClipReady = 0;
    int m_bEraser = 0;
    Frame m_frames[kFrameSlots];
    Brush m_brushes[kBrushCount];
    // Modes, selection box and playback settings.
    int m_bOnionSkin = 0;
    int m_bBoxSelect = 0;
    int m_nBoxLeft = 10;
    int m_nBoxTop = 10;
    int m_nBoxRight = 100;
    int m_nBoxBottom = 100;
    int m_nFrameRate = 25;
    int m_bShowEveryFrame = 0;

private:
    void RegisterCommands();
    SerializeStatus Load(CArchive& ar);
    SerializeStatus Store(CArchive& ar);
    // Pastes the clipboard's block over the current frame; `lines` multiplies instead of replacing.
    void PasteBlock(bool lines);
    void GoToFrame(int index);
    // Checks that `frames` pictures of the given size fit in memory, telling the user when not.
    bool FramesFit(int width, int height, std::uint64_t frames);

    CCommandTable m_commands;
    std::function<void()> m_onBrushesChanged;
};
