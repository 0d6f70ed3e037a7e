#pragma once

#include "CMainFrameCalls.h"
#include "framework/CCommandTable.h"
#include "framework/CView.h"

#include <QMainWindow>
#include <QTimer>

#include <map>

class CBrushBar;
class CDocManager;
class CFrameSplitter;
class COrvaneDoc;
class COrvaneView;
class CProfile;
class CTimeView;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPrinter;
class QToolBar;

// The main window: menus, toolbar, status bar, the brush palette at the left edge, and the timeline
// above the canvas. Every menu item, key and button sends a numeric command, which goes to the active
// pane, then the document, then the window itself; each is enabled and checked by its update rule.
class CMainFrame : public QMainWindow, public CMainFrameCalls, public CView {
    Q_OBJECT

public:
    static constexpr int kTimelineHeight = 75;
    static constexpr int kTimelineMinHeight = 25;

    CMainFrame(COrvaneDoc& doc, CDocManager& docs, CProfile& profile);
    ~CMainFrame() override;

    // What the views ask of the window.
    void RefreshBrushButtons() override;
    void CheckBrushButton(int n) override;
    void ForwardOnionKey(int offset) override;
    void ShowFrameNumber(int frame) override;
    void SetMessageText(const char* text) override;
    void ZoomChanged(int percent) override;

    // Every document change refreshes the caption and the commands' states.
    void OnUpdate(int hint) override;

    // Sends a command as a menu item, key or button does: to the first handler that knows it, only
    // when its rule enables it. True when it ran.
    bool OnCmdMsg(int id);
    CCmdUI QueryCommand(int id) const;
    // Brings every menu item and button in line with the update rules, and the caption with the title.
    void UpdateCommandUI();
    QAction* Action(int id) const;
    QMenu* FileMenu() const { return m_fileMenu; }
    QToolBar* ToolBar() const { return m_toolBar; }

    COrvaneView* Canvas() const { return m_canvas; }
    CTimeView* Timeline() const { return m_timeline; }
    CBrushBar* BrushBar() const { return m_brushBar; }
    CFrameSplitter* Splitter() const { return m_splitter; }
    // The pane keys go to: the canvas unless the timeline has been made active.
    bool TimelineActive() const { return m_timelineActive; }
    void ActivatePane(bool timeline);

    // Draws the canvas picture on a printer's pages.
    void PrintTo(QPrinter& printer);

    // Seconds between autosaves ([Settings] AutosaveSeconds: 60 unless set, 0 for none, at least 5).
    int AutosaveSeconds() const;
    // One autosave step, as the timer runs it: tells once when the last copy could not be written, and
    // starts the next copy when the animation changed.
    void OnAutosaveTimer();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // Keeps the keys of disabled commands from the panes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePanes();
    void RegisterCommands();
    void RebuildRecentFiles();
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    // Whether the key pressed is one of the commands' keys.
    bool IsCommandKey(const QKeyEvent& event) const;

    COrvaneDoc& m_doc;
    CDocManager& m_docs;
    CProfile& m_profile;
    CCommandTable m_commands;
    std::map<int, QAction*> m_actions;

    CBrushBar* m_brushBar = nullptr;
    CFrameSplitter* m_splitter = nullptr;
    QToolBar* m_toolBar = nullptr;
    CTimeView* m_timeline = nullptr;
    COrvaneView* m_canvas = nullptr;
    QMenu* m_fileMenu = nullptr;
    QAction* m_recentSeparator = nullptr;
    bool m_timelineActive = false;
    QPrinter* m_printer = nullptr;
    QTimer m_idleTimer;
    QTimer m_autosaveTimer;
    bool m_bAutosaveFailureShown = false;
    QLabel* m_zoomPane = nullptr;  // the status bar's second pane: the zoom level...
    QLabel* m_framePane = nullptr; // ...and the current frame
    QMetaObject::Connection m_focusWatch;
};
