#pragma once

#include "doc/Brush.h"
#include "doc/Frame.h"
#include "framework/CCommandTable.h"
#include "framework/CDocument.h"
#include "playback/SteadyClock.h"
#include "playback/WaveOut.h"

#include <cstdint>
#include <functional>
#include <memory>

// View hints: bits of UpdateAllViews' hint; each view acts on its own bit only.
constexpr int HINT_CANVAS = 1;   // rebuild the canvas picture of the current frame and repaint
constexpr int HINT_TIMELINE = 2; // recompute the timeline and show the frame number

class CCompressorChooser;
class CExportProgress;
class CFolderChooser;
class CFileChooser;
class EventPump;
class WaveMapper;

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

    // Starts the sound of `count` frames from frame `first`, cutting off whatever was playing; silent
    // when the Sound switch is off, no track is loaded or the span starts past the track's end. The
    // result is always 0.
    int PlaySoundSpan(int first, int count);
    // Samples per second of the loaded track, or -1 without one.
    int GetSoundRate() const;

    // Menu, key and button commands of the document, with their update rules.
    const CCommandTable& Commands() const { return m_commands; }
    // Called when the brushes' pictures must be rebuilt (the palette's RefreshBrushButtons).
    void SetBrushesChangedHandler(std::function<void()> handler) { m_onBrushesChanged = std::move(handler); }
    // What the sound track and playback choose files, play sound, tell time and let the windows work
    // through; they must outlive the document. Without them Audio Load is cancelled, no sound device
    // is found, playback keeps the system's time and nothing happens between frames.
    void SetPlaybackServices(CFileChooser& files, WaveMapper& waveOut, Clock& clock, EventPump& events);
    // Called with each text playback shows in the status bar.
    void SetStatusTextHandler(std::function<void(const char*)> handler) { m_onStatusText = std::move(handler); }
    // What Export shows its progress and asks for folders and compressors through; they must outlive the
    // document. Without them the export shows no progress and the choosers answer Cancel.
    void SetExportServices(CExportProgress* progress, CFolderChooser* folders, CCompressorChooser* compressors) {
        m_pExportProgress = progress;
        m_pFolderChooser = folders;
        m_pCompressorChooser = compressors;
    }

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
    void OnAudioLoad();
    void OnSoundToggle();
    // Plays the animation once through from the current frame, with its sound, until a key is pressed.
    void OnPlay();
    void OnExport();

    // Sound track (filled in by the sound commands).
    char m_szSoundPath[600] = {};
    int m_bSoundOn = 1;
    std::unique_ptr<std::uint8_t[]> m_pSoundFormat;
    std::unique_ptr<WaveOut> m_hWaveOut;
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

    // Stops the device, closes it and frees both blocks of the track, in that order.
    void ReleaseSoundTrack();
    void SetMessageText(const char* text);

    CCommandTable m_commands;
    std::function<void()> m_onBrushesChanged;
    std::function<void(const char*)> m_onStatusText;
    CFileChooser* m_pAudioFiles = nullptr;
    WaveMapper* m_pWaveMapper = nullptr;
    SteadyClock m_systemClock;
    Clock* m_pClock = &m_systemClock;
    EventPump* m_pEvents = nullptr;
    // Counts New, Open and Revert, so a playback run sees its animation replaced under it.
    unsigned m_nContentsSerial = 0;
    int m_bPlaying = 0;
    CExportProgress* m_pExportProgress = nullptr;
    CFolderChooser* m_pFolderChooser = nullptr;
    CCompressorChooser* m_pCompressorChooser = nullptr;
};
