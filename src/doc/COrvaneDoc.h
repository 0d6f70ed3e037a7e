#pragma once

#include "doc/Brush.h"
#include "doc/Frame.h"
#include "doc/RecoveryStore.h"
#include "doc/UndoHistory.h"
#include "framework/CCommandTable.h"
#include "framework/CDocument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// View hints: bits of UpdateAllViews' hint; each view acts on its own bit only.
constexpr int HINT_CANVAS = 1;   // rebuild the canvas picture of the current frame and repaint
constexpr int HINT_TIMELINE = 2; // recompute the timeline and show the frame number
// Playback shows another frame: the timeline moves its marker and shows the frame number, nothing more.
constexpr int HINT_FRAME_SHOWN = 4;

class CCompressorChooser;
class CExportProgress;
class CFolderChooser;
class CFileChooser;
class Clock;
class CProfile;
class EventPump;
class SoundTrack;
class WaveMapper;

// The animation document: the frame store, the ten brushes and the editing state, with the frame
// editing commands.
class COrvaneDoc : public CDocument {
public:
    static constexpr int kFrameSlots = 500;
    static constexpr int kMaxFrames = 499; // the commands never fill the last slot
    static constexpr int kBrushCount = 10;
    static constexpr int kOnionSlots = 8;

    // Which part of the selection box a drag moves.
    enum class BoxHandle { TopLeft, TopRight, BottomRight, BottomLeft, WholeBox };

    COrvaneDoc();
    ~COrvaneDoc() override;

    bool OnNewDocument() override;
    SerializeStatus Serialize(CArchive& ar) override;
    // Saving also removes the recovery copy: the file now holds the work.
    bool OnSaveDocument(const std::string& path) override;

    // The recovery copy of unsaved work, and those earlier runs left behind.
    RecoveryStore& Recovery() { return m_recovery; }
    enum class AutosaveResult { Unchanged, Started, Busy, Failed };
    // Starts writing a recovery copy when the animation changed since it was last saved or autosaved.
    // Only the frames changed since the last autosave are encoded here; the worker writes the file.
    AutosaveResult Autosave();
    // Memory the autosave keeps between copies: the encoded frame records it can take again.
    std::size_t AutosaveBytesKept() const;
    // Opens a recovery copy in place of the animation: under its animation's own name, modified, and
    // from now on this run's copy.
    bool Recover(const RecoveryCopy& copy);
    // Clearing the flag (a save) marks the state the history is in as the one in the file; setting it
    // from outside means the file's state can no longer be reached by undoing.
    void SetModifiedFlag(bool modified = true) override;

    // What the views read. Pictures are bottom-up, see Frame.
    int CurFrame() const { return m_nCurFrame; }
    int FrameCount() const { return m_nFrameCount; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    const Frame& GetFrame(int index) const { return m_frames[index]; }
    const Brush& GetBrush(int index) const { return m_brushes[index]; }
    int BrushIndex() const { return m_nBrush; }
    int EraserBrushIndex() const { return m_nEraserBrush; }
    int EraserOn() const { return m_bEraser; }
    // The brush strokes paint with now: the eraser's brush in eraser mode, else the drawing brush.
    const Brush& ActiveBrush() const { return m_brushes[ActiveBrushIndex()]; }
    int ActiveBrushIndex() const { return m_bEraser ? m_nEraserBrush : m_nBrush; }
    int OnionSkinOn() const { return m_bOnionSkin; }
    int OnionCount() const { return m_nOnionCount; }
    int OnionFrame(int k) const { return m_anOnionFrames[k]; }
    const int* OnionFrames() const { return m_anOnionFrames; }
    int BoxSelectOn() const { return m_bBoxSelect; }
    int BoxLeft() const { return m_nBoxLeft; }
    int BoxTop() const { return m_nBoxTop; }
    int BoxRight() const { return m_nBoxRight; }
    int BoxBottom() const { return m_nBoxBottom; }
    int FrameRate() const { return m_nFrameRate; }
    int ShowEveryFrame() const { return m_bShowEveryFrame; }
    int ViewsReady() const { return m_bViewsReady; }
    int ClipReady() const { return m_bClipReady; }
    int ClipWidth() const { return m_nClipWidth; }
    int ClipHeight() const { return m_nClipHeight; }
    const UndoHistory& History() const { return m_history; }
    // Bytes of pixels the undo history may hold before it drops its oldest changes.
    void SetHistoryLimit(std::size_t bytes) { m_history.SetLimit(bytes); }

    // The views' operations. None sends a hint: each caller sends its own.
    // Makes another frame current; indexes outside the animation are brought inside it. True when the
    // current frame changed.
    bool SetCurrentFrame(int index);
    // Chooses the drawing brush or, in eraser mode, the eraser's brush.
    void SelectBrush(int index);
    void ToggleEraser();
    // A stroke on the current frame at a point in frame coordinates, with an intensity of 0 to 255:
    // the first dab, the strokes from one point to the next, and the end, which makes the stroke one
    // change of the history.
    void BeginStroke(int x, int y, int intensity);
    void ContinueStroke(int x0, int y0, int x1, int y1, int intensity);
    void EndStroke();
    // The handle of the selection box a press at picture point (x, y) takes: a corner near it, else the box.
    BoxHandle BoxHandleAt(int x, int y) const;
    // Moves a corner or the whole box by (dx, dy) picture pixels where the box stays inside the picture
    // and more than 40 pixels wide and high; each edge is tested on its own.
    void DragBox(BoxHandle handle, int dx, int dy);
    // The canvas's first-time set-up for a new or opened animation: onion skin off and empty, 25 frames
    // per second, not every frame shown.
    void ResetViewSettings();
    // The canvas has shown the animation once.
    void MarkViewsReady() { m_bViewsReady = 1; }
    // Frame rate and Show Every Frame, as Frame Settings chooses them.
    void SetPlaybackSettings(int frameRate, int showEveryFrame);

    // Copies the current frame into the stroke snapshot and marks the document modified.
    void SaveUndo();
    // Adds index to the onion list, or removes it if listed; indexes outside the animation do nothing.
    void ToggleOnionFrame(int index);

    // The sound track, as Audio Load and the Sound switch leave it.
    const SoundTrack& Sound() const { return *m_sound; }
    // Starts the sound of `count` frames from frame `first` at the animation's frame rate, cutting off
    // whatever was playing; silent when the Sound switch is off, no track is loaded or the span starts
    // past the track's end. The result is always 0.
    int PlaySoundSpan(int first, int count);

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
    // What Export shows its progress and asks for folders and compressors through, and the settings file
    // that keeps its settings for the next export; they must outlive the document. Without them the
    // export shows no progress, the choosers answer Cancel and every export starts from fresh settings.
    void SetExportServices(CExportProgress* progress, CFolderChooser* folders,
                           CCompressorChooser* compressors, CProfile* settings = nullptr) {
        m_pExportProgress = progress;
        m_pFolderChooser = folders;
        m_pCompressorChooser = compressors;
        m_pExportSettings = settings;
    }

    // Command handlers.
    void OnClearFrame();
    void OnAddFrame();
    void OnDeleteFrame();
    void OnEditUndo();
    void OnEditRedo();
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
    // File > Import: pictures or a video as new frames after the current one, as one change.
    void OnImport();
    // Inserts pictures of the animation's size after the current frame as one change Undo takes back
    // whole; the first of them becomes current. The caller keeps to the frame limit.
    void InsertFrames(std::vector<Frame>& pictures);
    // Replaces a new animation's one blank frame with pictures of its size, with no history: for
    // making an animation from pictures.
    void StartWithFrames(std::vector<Frame>& pictures);

private:
    friend class DocFields; // the tests' way to set up a document's state directly

    // Editing pictures.
    Frame m_undoFrame; // the current frame as it was when the change being made began
    Frame m_clipFrame;
    int m_nClipWidth = 0;
    int m_nClipHeight = 0;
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
    int m_bUndoReady = 0; // the stroke snapshot holds the current frame from before the change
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

    void RegisterCommands();
    SerializeStatus Load(CArchive& ar);
    SerializeStatus Store(CArchive& ar);
    // Pastes the clipboard's block over the current frame; `lines` multiplies instead of replacing.
    void PasteBlock(bool lines);
    void GoToFrame(int index);
    // Checks that `frames` pictures of the given size fit in memory, telling the user when not. The
    // undo history gives up its oldest changes first where that makes them fit.
    bool FramesFit(int width, int height, std::uint64_t frames);
    // The same, without the message.
    bool RoomForFrames(int width, int height, std::uint64_t frames);
    // Records the change just made to a rectangle of the current frame; its old content is in the
    // stroke snapshot.
    void RecordPixels(FrameRect rect);
    void RecordBrush(int index, int size, int hardness);
    // Adds a change to the history and brings the modified flag in step with it.
    void Record(std::unique_ptr<HistoryEntry> entry);
    // Undo and Redo: takes the next change back, or makes it again, and shows it.
    enum class HistoryStep { Back, Forward };
    void StepHistory(HistoryStep step);
    // Exchanges the document's side of a change with the entry's: undoing and redoing are the same.
    void Exchange(HistoryEntry& entry, bool undo);
    // Moves the frames from `index` on one slot up and puts `picture` in slot `index`, or takes slot
    // `index` out into `picture` and moves the later ones down.
    void InsertFrame(int index, Frame& picture);
    void RemoveFrame(int index, Frame& picture);
    void SyncModifiedFlag();
    // Gives a frame slot's picture, every slot's, or the brushes a new content version.
    void Touch(int frame) { m_frameVersions[frame] = ++m_nContentVersion; }
    void TouchAll();
    void StoreHeader(CArchive& ar) const;
    void StoreBrushes(CArchive& ar);
    // The animation was just replaced or saved: nothing is left to autosave, no copy is needed.
    void ForgetAutosave();

    void SetMessageText(const char* text);

    CCommandTable m_commands;
    UndoHistory m_history;
    RecoveryStore m_recovery;
    // Each frame slot's content version: a new number whenever its picture changes or moves in, so the
    // autosave encodes again only what changed. m_nContentVersion is the newest number given.
    std::uint64_t m_frameVersions[kFrameSlots] = {};
    std::uint64_t m_nContentVersion = 0;
    std::uint64_t m_nAutosavedVersion = 0; // the content last autosaved or saved
    // Encoded frame records of the last autosave, by content version.
    std::unordered_map<std::uint64_t, std::shared_ptr<const std::vector<std::uint8_t>>> m_autosaveRecords;
    FrameRect m_strokeRect; // the part of the current frame the stroke being drawn has reached
    bool m_bStroking = false;
    std::function<void()> m_onBrushesChanged;
    std::function<void(const char*)> m_onStatusText;
    CFileChooser* m_pAudioFiles = nullptr;
    WaveMapper* m_pWaveMapper = nullptr;
    std::unique_ptr<Clock> m_systemClock; // the time playback keeps until it is given a clock
    Clock* m_pClock = nullptr;
    EventPump* m_pEvents = nullptr;
    // Counts New, Open and Revert, so a playback run sees its animation replaced under it.
    unsigned m_nContentsSerial = 0;
    int m_bPlaying = 0;
    CExportProgress* m_pExportProgress = nullptr;
    CFolderChooser* m_pFolderChooser = nullptr;
    CCompressorChooser* m_pCompressorChooser = nullptr;
    std::unique_ptr<SoundTrack> m_sound;
    CProfile* m_pExportSettings = nullptr;
};
