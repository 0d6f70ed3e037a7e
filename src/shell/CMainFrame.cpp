/*
 * The main window makes one action per command from the table, then the menus, the toolbar and the
 * panes. Every triggered action goes through OnCmdMsg, which asks the active pane's commands
 * first, then the document's, then the window's own. UpdateCommandUI pulls each action's enabled
 * and checked state back the same way, along with the caption and the zoom and frame labels. It
 * runs after each command, when a menu opens, when the focus moves and every 100 ms. The window
 * also tracks the active pane, keeps the zoom and the tablet notice in the profile, drives
 * autosave, and owns a printer made on first use.
 */
#include "CMainFrame.h"

#include "AboutDlgData.h"
#include "CFrameSplitter.h"
#include "CTimeView.h"
#include "canvas/CBrushBar.h"
#include "canvas/COrvaneView.h"
#include "canvas/CTabletInput.h"
#include "doc/COrvaneDoc.h"
#include "framework/CDocManager.h"
#include "framework/CProfile.h"
#include "framework/CommandIds.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

#include <cstdio>

namespace {

constexpr const char* kAppTitle = "Tamblin";
constexpr const char* kIdleText = "Ready";
// Period of the idle refresh of UpdateCommandUI: ten times a second.
constexpr int kIdleRefreshMs = 100;
// Profile key under "Settings" that holds 1 once the tablet notice has been shown.
constexpr const char* kTabletNoticeShown = "TabletNoticeShown";
// Profile key under "Settings" for the zoom percentage kept between starts.
constexpr const char* kZoomSetting = "Zoom";

// One command: its menu item (or none), keys, status-bar prompt, tooltip and toolbar picture.
struct CommandItem {
    const char* menu; // null for commands that only have keys
    int id;
    const char* text;
    // These keys become the action's shortcuts and trigger the command; the part of the text after
    // "\t" is only what the menu shows.
    std::initializer_list<QKeySequence> keys;
    const char* prompt;
    // An empty tip makes the tooltip fall back to the prompt (see CreateActions).
    const char* tip;
    // Name of a PNG under ":/icons/", or null for an action without a picture.
    const char* icon;
    // A checkable action takes its check from the command's state in UpdateCommandUI.
    bool checkable;
};

// The order here sets the order of the menus and of the items in them. CreateMenus adds separators
// before Print and Exit.
const CommandItem kItems[] = {
    {"&File", ID_FILE_NEW, "&New", {QKeySequence("Ctrl+N")}, "New Drawing", "New", "new", false},
    {"&File", ID_FILE_OPEN, "&Open", {QKeySequence("Ctrl+O")}, "Opens an existing animation", "Open", "open", false},
    {"&File", ID_FILE_SAVE, "&Save\tCtrl+S", {QKeySequence("Ctrl+S")}, "Save the active document", "Save", "save", false},
    {"&File", ID_FILE_SAVE_AS, "Save &As...", {}, "Save the active document with a new name", "Save As", nullptr, false},
    {"&File", ID_FILE_REVERT, "&Revert To Saved", {}, "Reload the current document, discards last changes", "", nullptr, false},
    {"&File", ID_FILE_IMPORT, "&Import...\tCtrl+I", {QKeySequence("Ctrl+I")}, "Adds pictures or a video as new frames after the current one", "Import", nullptr, false},
    {"&File", ID_FILE_EXPORT, "E&xport", {}, "Exports the animation to Vetrin Paint System", "", nullptr, false},
    {"&File", ID_FILE_PRINT, "&Print...\tCtrl+P", {QKeySequence("Ctrl+P")}, "Print the active document", "Print", "print", false},
    {"&File", ID_FILE_PRINT_PREVIEW, "Print Pre&view", {}, "Display full pages", "Print Preview", nullptr, false},
    {"&File", ID_FILE_PRINT_SETUP, "P&rint Setup...", {}, "Change the printer and printing options", "Print Setup", nullptr, false},
    {"&File", ID_APP_EXIT, "E&xit", {}, "Quit the application; prompts to save documents", "Exit", nullptr, false},
    {"&Edit", ID_EDIT_UNDO, "&Undo\tCtrl+Z", {QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")}, "Undo the last action", "Undo", nullptr, false},
    {"&Edit", ID_EDIT_REDO, "&Redo\tCtrl+Y", {QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}, "Redo the last action undone", "Redo", nullptr, false},
    {"&Edit", ID_EDIT_CUT, "Cu&t\tCtrl+X", {QKeySequence("Ctrl+X"), QKeySequence("Shift+Del")}, "Cut the selection and put it on the Clipboard", "Cut", "cut", false},
    {"&Edit", ID_EDIT_COPY, "&Copy\tCtrl+C", {QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")}, "Copy the selection and put it on the Clipboard", "Copy", "copy", false},
    {"&Edit", ID_EDIT_PASTE, "&Paste\tCtrl+V", {QKeySequence("Ctrl+V"), QKeySequence("Shift+Ins")}, "Insert Clipboard contents", "Paste", "paste", false},
    {"&Edit", ID_EDIT_PASTE_LINES, "Paste &Lines\tCtrl+B", {QKeySequence("Ctrl+B")}, "Pastes Just Lines", "Paste Lines", "pastelines", false},
    {"&Edit", ID_EDIT_BOX_SELECTION, "Box &Selection\tB", {QKeySequence("B")}, "Enters Box Selection Mode", "Box Selection", "boxselect", true},
    {"&Edit", ID_EDIT_CLEAR_FRAME, "C&lear Frame\tBACKSPACE", {QKeySequence("Backspace")}, "Clears the current frame", "Clear Frame", "clearframe", false},
    {"&Edit", ID_EDIT_BRUSH_SETTINGS, "&Brush Settings", {}, "Changes the current brush settings", "Brush Settings", "brushsettings", false},
    {"F&rames", ID_FRAME_FIRST, "&First Frame\tHOME", {QKeySequence("Home")}, "Advance to the first frame", "First Frame", nullptr, false},
    {"F&rames", ID_FRAME_PREVIOUS, "Pre&vious Frame\tLEFT", {QKeySequence("Left")}, "Go to the Previous Frame in animation", "Previous Frame", nullptr, false},
    {"F&rames", ID_FRAME_NEXT, "&Next Frame\tRIGHT", {QKeySequence("Right")}, "Advances to next frame of animation", "Next Frame", nullptr, false},
    {"F&rames", ID_FRAME_LAST, "&Last Frame\tEND", {QKeySequence("End")}, "Advances to the last frame", "Last Frame", nullptr, false},
    {"F&rames", ID_FRAME_ADD, "&Add Frame\tA", {QKeySequence("A")}, "Add a frame at current frame", "Add Frame", "addframe", false},
    {"F&rames", ID_FRAME_DELETE, "&Delete Frame\tDEL", {QKeySequence("Del")}, "Delete Current Frame", "Delete Frame", "deleteframe", false},
    {"F&rames", ID_FRAME_PLAY, "&Play\tP", {QKeySequence("P")}, "Plays the animation", "Play", "play", false},
    {"F&rames", ID_FRAME_SETTINGS, "&Settings", {}, "Adjust Frame Rate Settings", "Frame Settings", "framesettings", false},
    {"&Audio", ID_AUDIO_LOAD, "&Load\tL", {QKeySequence("L")}, "Loads an audio file to be played with animation", "Load", nullptr, false},
    {"&Audio", ID_AUDIO_SOUND, "&Sound\tS", {QKeySequence("S")}, "Disables/Enables Sound", "Sound ON/OFF", "sound", true},
    {"&View", ID_VIEW_TOOLBAR, "&Toolbar", {}, "Show or hide the toolbar", "Toggle ToolBar", nullptr, true},
    {"&View", ID_VIEW_STATUS_BAR, "&Status Bar", {}, "Show or hide the status bar", "Toggle StatusBar", nullptr, true},
    {"&View", ID_VIEW_ONION_SKIN, "&Onion Skin\tO", {QKeySequence("O")}, "Toggles Onion Skin of Selected Frames", "Toggles Onion Skin", "onionskin", true},
    {"&View", ID_VIEW_ZOOM_IN, "Zoom &In\tCtrl++", {QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")}, "Shows the picture larger", "Zoom In", nullptr, false},
    {"&View", ID_VIEW_ZOOM_OUT, "Zoom &Out\tCtrl+-", {QKeySequence("Ctrl+-")}, "Shows the picture smaller", "Zoom Out", nullptr, false},
    {"&View", ID_VIEW_ACTUAL_SIZE, "&Actual Size\tCtrl+0", {QKeySequence("Ctrl+0")}, "Shows one picture pixel per screen pixel", "Actual Size", nullptr, false},
    {"&View", ID_VIEW_FIT_IN_WINDOW, "&Fit in Window\tCtrl+Shift+0", {QKeySequence("Ctrl+Shift+0")}, "Shows the whole picture as large as the window allows", "Fit in Window", nullptr, false},
    {"&View", ID_VIEW_ROTATE_LEFT, "Rotate &Left\t[", {QKeySequence("[")}, "Turns the view 15 degrees to the left", "Rotate Left", nullptr, false},
    {"&View", ID_VIEW_ROTATE_RIGHT, "Rotate &Right\t]", {QKeySequence("]")}, "Turns the view 15 degrees to the right", "Rotate Right", nullptr, false},
    {"&View", ID_VIEW_MIRROR, "&Mirror View\tM", {QKeySequence("M")}, "Flips the view left to right", "Mirror View", nullptr, true},
    {"&View", ID_VIEW_RESET_ROTATION, "Reset &Rotation\tR", {QKeySequence("R")}, "Shows the picture unturned and unmirrored", "Reset Rotation", nullptr, false},
    {"&Help", ID_APP_ABOUT, "&About Tamblin...", {}, "Display program information, version number and copyright", "About", "about", false},
    // Keys without menu items: the digits, Space, and moving between the panes.
    {nullptr, ID_ONION_MINUS4, "", {QKeySequence("1")}, "", "", nullptr, false},
    {nullptr, ID_ONION_MINUS3, "", {QKeySequence("2")}, "", "", nullptr, false},
    {nullptr, ID_ONION_MINUS2, "", {QKeySequence("3")}, "", "", nullptr, false},
    {nullptr, ID_ONION_MINUS1, "", {QKeySequence("4")}, "", "", nullptr, false},
    {nullptr, ID_ONION_CURRENT, "", {QKeySequence("5")}, "", "", nullptr, false},
    {nullptr, ID_ONION_PLUS1, "", {QKeySequence("6")}, "", "", nullptr, false},
    {nullptr, ID_ONION_PLUS2, "", {QKeySequence("7")}, "", "", nullptr, false},
    {nullptr, ID_ONION_PLUS3, "", {QKeySequence("8")}, "", "", nullptr, false},
    {nullptr, ID_ONION_PLUS4, "", {QKeySequence("9")}, "", "", nullptr, false},
    {nullptr, ID_VIEW_TOGGLE_ERASER, "", {QKeySequence("Space")}, "", "", nullptr, false},
    {nullptr, ID_NEXT_PANE, "", {QKeySequence("F6")}, "", "", nullptr, false},
    {nullptr, ID_PREV_PANE, "", {QKeySequence("Shift+F6")}, "", "", nullptr, false},
};

// Toolbar buttons left to right; 0 marks a separator.
const int kToolBar[] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_PASTE_LINES, 0,
    ID_EDIT_BOX_SELECTION, 0, ID_EDIT_CLEAR_FRAME, 0, ID_FRAME_ADD, ID_FRAME_DELETE, 0,
    ID_FRAME_PLAY, ID_FRAME_SETTINGS, ID_AUDIO_SOUND, 0,
    ID_EDIT_BRUSH_SETTINGS, 0, ID_VIEW_ONION_SKIN, 0, ID_FILE_PRINT, ID_APP_ABOUT,
};

// The four recent-file commands in menu order; the action for index i shows entry i of the recent
// list.
const int kRecentIds[] = {ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE2, ID_FILE_MRU_FILE3, ID_FILE_MRU_FILE4};

} // namespace

// UpdateCommandUI does nothing until CreatePanes has set m_canvas, so the calls before it only
// build. The actions must exist before the menus and the toolbar that hold them.
CMainFrame::CMainFrame(COrvaneDoc& doc, CDocManager& docs, CProfile& profile)
    : m_doc(doc), m_docs(docs), m_profile(profile) {
    setObjectName("mainFrame");
    setWindowIcon(QIcon(":/icons/tamblin-48.png"));
    CreateActions();
    CreateMenus();
    CreateToolBar();
    statusBar()->showMessage(kIdleText);
    CreatePanes();
    RegisterCommands();
    m_doc.AddView(this);
    m_doc.SetBrushesChangedHandler([this] { RefreshBrushButtons(); });
    // The rules read state that changes without a hint (an undo picture saved by a stroke, say), so
    // the states are also refreshed while idle.
    connect(&m_idleTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    m_idleTimer.start(kIdleRefreshMs);
    // AutosaveSeconds gives 0 when autosave is off; the timer is then neither connected nor
    // started.
    if (const int seconds = AutosaveSeconds(); seconds > 0) {
        connect(&m_autosaveTimer, &QTimer::timeout, this, &CMainFrame::OnAutosaveTimer);
        m_autosaveTimer.start(seconds * 1000);
    }
    // Focus moving into a pane, or into any child of it, makes that pane active. Focus landing
    // anywhere else, such as a toolbar, a dialog or nowhere, leaves the active pane as it was.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && (now == m_timeline || m_timeline->isAncestorOf(now))) {
            m_timelineActive = true;
        } else if (now != nullptr && (now == m_canvas || m_canvas->isAncestorOf(now))) {
            m_timelineActive = false;
        }
        UpdateCommandUI();
    });
    UpdateCommandUI();
}

// Every callback into the window is cut before its members go: the timers, the document's brush
// handler and the view registration. The printer is owned here and made only on first use, so it
// may still be null.
CMainFrame::~CMainFrame() {
    // Closing the window moves the focus; the panes are gone by then.
    disconnect(m_focusWatch);
    m_idleTimer.stop();
    m_autosaveTimer.stop();
    m_doc.SetBrushesChangedHandler({});
    m_doc.RemoveView(this);
    delete m_printer;
}

// Each command gets one QAction owned by the window and stored by id in m_actions; triggering it
// calls OnCmdMsg with that id.
void CMainFrame::CreateActions() {
    for (const CommandItem& item : kItems) {
        auto* action = new QAction(QString::fromUtf8(item.text), this);
        action->setShortcuts(QList<QKeySequence>(item.keys));
        // WindowShortcut: the keys work anywhere in this window, whichever pane has the focus.
        action->setShortcutContext(Qt::WindowShortcut);
        action->setStatusTip(item.prompt);
        // Revert and Export have an empty tip, so their tooltip is their prompt.
        action->setToolTip(*item.tip ? item.tip : item.prompt);
        action->setCheckable(item.checkable);
        if (item.icon != nullptr) {
            action->setIcon(QIcon(QString(":/icons/%1.png").arg(item.icon)));
        }
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
        m_actions[id] = action;
        if (item.menu == nullptr) {
            // A shortcut fires only for an action that belongs to a shown widget, so an action
            // with no menu item is added to the window itself.
            addAction(action); // keys only
        }
    }
    // The recent-file actions start without text; RebuildRecentFiles names them.
    for (int i = 0; i < 4; ++i) {
        auto* action = new QAction(this);
        const int id = kRecentIds[i];
        action->setStatusTip("Open this document");
        connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
        m_actions[id] = action;
    }
}

// A menu is made the first time an item names it, so the menus appear in the order of kItems. Each
// item is added after any separators it needs.
void CMainFrame::CreateMenus() {
    std::map<QString, QMenu*> menus;
    for (const CommandItem& item : kItems) {
        if (item.menu == nullptr) {
            continue;
        }
        QMenu*& menu = menus[item.menu];
        if (menu == nullptr) {
            menu = menuBar()->addMenu(item.menu);
            // The object name drops the mnemonic: "F&rames" becomes "Frames".
            menu->setObjectName(QString(item.menu).remove('&'));
        }
        if (item.id == ID_FILE_PRINT) {
            menu->addSeparator();
        }
        if (item.id == ID_APP_EXIT) {
            // Before Exit come a separator, the four recent-file actions and another separator;
            // m_recentSeparator keeps the first separator.
            m_recentSeparator = menu->addSeparator();
            for (int id : kRecentIds) {
                menu->addAction(m_actions[id]);
            }
            menu->addSeparator();
        }
        menu->addAction(m_actions[item.id]);
    }
    m_fileMenu = menus["&File"];
    // This is connected before the loop below, and Qt calls slots in the order they were
    // connected, so the list is renamed before the states are refreshed.
    connect(m_fileMenu, &QMenu::aboutToShow, this, &CMainFrame::RebuildRecentFiles);
    for (auto& [name, menu] : menus) {
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    }
    // Run once here so the File menu is filled from the start. Its UpdateCommandUI call returns at
    // once, because the panes are not built yet.
    RebuildRecentFiles();
}

void CMainFrame::RebuildRecentFiles() {
    CRecentFileList& recent = m_docs.RecentFiles();
    // Example: with two recent files, actions 0 and 1 get their names and actions 2 and 3 are
    // hidden. With none, action 0 shows "Recent File", and the rule in RegisterCommands disables
    // it.
    for (int i = 0; i < 4; ++i) {
        QAction* action = m_actions[kRecentIds[i]];
        if (i < recent.GetSize()) {
            action->setText(QString::fromStdString(recent.GetMenuText(i)));
            action->setVisible(true);
        } else if (i == 0) {
            // An empty list shows one grayed placeholder.
            action->setText("Recent File");
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
    UpdateCommandUI();
}

void CMainFrame::CreateToolBar() {
    m_toolBar = addToolBar("Toolbar");
    m_toolBar->setObjectName("toolBar");
    // The toolbar pictures are drawn at 16 by 15 pixels.
    m_toolBar->setIconSize(QSize(16, 15));
    for (int id : kToolBar) {
        if (id == 0) {
            m_toolBar->addSeparator();
        } else {
            m_toolBar->addAction(m_actions[id]);
        }
    }
}

void CMainFrame::CreatePanes() {
    // The brush bar sits in a dock that cannot be moved, floated or closed. The empty widget takes
    // the place of the dock's title bar, so no title bar is drawn.
    m_brushBar = new CBrushBar(m_doc, this);
    auto* dock = new QDockWidget(this);
    dock->setObjectName("brushDock");
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setWidget(m_brushBar);
    addDockWidget(Qt::LeftDockWidgetArea, dock);

    m_splitter = new CFrameSplitter(this);
    m_timeline = new CTimeView(m_doc, *this, m_splitter);
    // The canvas tells a user without a tablet so on the first start only: the settings file keeps
    // that the notice was shown. A pen met later still turns tablet mode on.
    const bool noticeShown = m_profile.GetProfileInt("Settings", kTabletNoticeShown, 0) != 0;
    // Telling CTabletInput before the canvas is built keeps the canvas from showing the notice
    // again. After it is built, a notice shown during its construction is written to the profile
    // once.
    if (noticeShown) {
        CTabletInput::SetNoticeShown(true);
    }
    m_canvas = new COrvaneView(m_doc, *this, m_splitter);
    if (!noticeShown && CTabletInput::NoticeShown()) {
        m_profile.WriteProfileInt("Settings", kTabletNoticeShown, 1);
    }
    m_zoomPane = new QLabel(this);
    m_zoomPane->setObjectName("zoomPane");
    m_framePane = new QLabel(this);
    m_framePane->setObjectName("framePane");
    statusBar()->addPermanentWidget(m_zoomPane);
    statusBar()->addPermanentWidget(m_framePane);
    // The stored percentage, or 100 when none is stored, is snapped to the nearest zoom level
    // before use.
    m_canvas->SetZoom(ViewTransform::NearestLevel(m_profile.GetProfileInt("Settings", kZoomSetting, 100)));
    m_splitter->addWidget(m_timeline);
    m_splitter->addWidget(m_canvas);
    m_timeline->setMinimumHeight(kTimelineMinHeight);
    // Only the canvas, at index 1, grows or shrinks when the window is resized; the timeline keeps
    // its height.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // The canvas is asked for far more room than the timeline, so it takes most of the height.
    m_splitter->setSizes({kTimelineHeight, 10000});
    setCentralWidget(m_splitter);
    // See eventFilter: key presses of disabled commands are kept from both panes.
    m_timeline->installEventFilter(this);
    m_canvas->installEventFilter(this);
    // The canvas starts with the focus.
    m_canvas->setFocus();
}

// These are the commands the window handles itself. Where a second lambda is given, it reports the
// command's enabled or checked state.
void CMainFrame::RegisterCommands() {
    m_commands.Add(ID_FILE_NEW, [this] { m_docs.OnFileNew(); });
    m_commands.Add(ID_FILE_OPEN, [this] { m_docs.OnFileOpen(); });
    m_commands.Add(ID_FILE_SAVE, [this] { m_docs.OnFileSave(); });
    m_commands.Add(ID_FILE_SAVE_AS, [this] { m_docs.OnFileSaveAs(); });
    // Recent entry i is enabled only while the list holds more than i files, so the "Recent File"
    // placeholder stays grayed.
    for (int i = 0; i < 4; ++i) {
        m_commands.Add(
            kRecentIds[i], [this, i] { m_docs.OnOpenRecentFile(i); },
            [this, i](CCmdUI& ui) { ui.Enable(i < m_docs.RecentFiles().GetSize()); });
    }
    m_commands.Add(ID_FILE_PRINT, [this] { OnFilePrint(); });
    m_commands.Add(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    m_commands.Add(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    // close() goes through closeEvent, which may refuse to close.
    m_commands.Add(ID_APP_EXIT, [this] { close(); });
    m_commands.Add(ID_APP_ABOUT, [this] {
        AboutDlgData about;
        m_doc.Dialogs().DoModal(about);
    });
    m_commands.Add(
        ID_VIEW_TOOLBAR, [this] { m_toolBar->setVisible(!m_toolBar->isVisible()); },
        [this](CCmdUI& ui) { ui.SetCheck(m_toolBar->isVisibleTo(this)); });
    m_commands.Add(
        ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); },
        [this](CCmdUI& ui) { ui.SetCheck(statusBar()->isVisibleTo(this)); });
    m_commands.Add(
        ID_VIEW_ZOOM_IN, [this] { m_canvas->ZoomIn(); }, [this](CCmdUI& ui) { ui.Enable(m_canvas->View().CanZoomIn()); });
    m_commands.Add(
        ID_VIEW_ZOOM_OUT, [this] { m_canvas->ZoomOut(); }, [this](CCmdUI& ui) { ui.Enable(m_canvas->View().CanZoomOut()); });
    m_commands.Add(ID_VIEW_ACTUAL_SIZE, [this] { m_canvas->ActualSize(); });
    m_commands.Add(ID_VIEW_FIT_IN_WINDOW, [this] { m_canvas->FitInWindow(); });
    m_commands.Add(ID_VIEW_ROTATE_LEFT, [this] { m_canvas->RotateLeft(); });
    m_commands.Add(ID_VIEW_ROTATE_RIGHT, [this] { m_canvas->RotateRight(); });
    m_commands.Add(
        ID_VIEW_MIRROR, [this] { m_canvas->ToggleMirror(); }, [this](CCmdUI& ui) { ui.SetCheck(m_canvas->View().Mirrored()); });
    m_commands.Add(ID_VIEW_RESET_ROTATION, [this] { m_canvas->ResetRotation(); });
    // There are only two panes, so next and previous both switch to the other one.
    m_commands.Add(ID_NEXT_PANE, [this] { ActivatePane(!m_timelineActive); });
    m_commands.Add(ID_PREV_PANE, [this] { ActivatePane(!m_timelineActive); });
}

// Returns null for an id that has no action.
QAction* CMainFrame::Action(int id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// The first table that has the id answers: the active pane's, then the document's, then the
// window's. Example: a command that both the canvas and the document know takes its state from the
// canvas only while the canvas is active.
CCmdUI CMainFrame::QueryCommand(int id) const {
    // The active pane first; the canvas's own keys do nothing while the timeline is active.
    const CCommandTable& pane = m_timelineActive ? m_timeline->Commands() : m_canvas->Commands();
    if (pane.Has(id)) {
        return pane.Query(id);
    }
    if (m_doc.Commands().Has(id)) {
        return m_doc.Commands().Query(id);
    }
    return m_commands.Query(id);
}

// This uses the same order as QueryCommand, so a command runs in the table whose state was shown.
// The result tells whether that table ran it.
bool CMainFrame::OnCmdMsg(int id) {
    const CCommandTable& pane = m_timelineActive ? m_timeline->Commands() : m_canvas->Commands();
    bool ran;
    if (pane.Has(id)) {
        ran = pane.Execute(id);
    } else if (m_doc.Commands().Has(id)) {
        ran = m_doc.Commands().Execute(id);
    } else {
        ran = m_commands.Execute(id);
    }
    // The states are refreshed at once rather than at the next idle tick, so a toggled check shows
    // straight away.
    UpdateCommandUI();
    return ran;
}

void CMainFrame::UpdateCommandUI() {
    if (m_canvas == nullptr) {
        return; // still being built
    }
    // Every action reads its state, whether it sits in a menu, on the toolbar or only has keys.
    // Only checkable actions take the check.
    for (auto& [id, action] : m_actions) {
        const CCmdUI ui = QueryCommand(id);
        action->setEnabled(ui.enabled);
        if (action->isCheckable()) {
            action->setChecked(ui.checked);
        }
    }
    // "[*]" shows as "*" while the animation has unsaved changes.
    const QString caption = QString::fromStdString(m_doc.GetTitle()) + "[*] - " + kAppTitle;
    // Set only when it changes, since this runs every 100 ms.
    if (windowTitle() != caption) {
        setWindowTitle(caption);
    }
    setWindowModified(m_doc.IsModified());
    const QString zoom = QString("%1%").arg(m_canvas->View().Zoom());
    if (m_zoomPane->text() != zoom) {
        m_zoomPane->setText(zoom);
    }
    // Frames are counted from one for the user: CurFrame 0 of 12 frames shows "Frame 1 of 12".
    // With no frames, the label is empty.
    const QString frame =
        m_doc.FrameCount() > 0 ? QString("Frame %1 of %2").arg(m_doc.CurFrame() + 1).arg(m_doc.FrameCount()) : QString();
    if (m_framePane->text() != frame) {
        m_framePane->setText(frame);
    }
}

// The document tells its views of changes here; the hint is ignored and everything is refreshed.
void CMainFrame::OnUpdate(int) { UpdateCommandUI(); }

// The flag is set directly, not left to the focus watcher, so the commands switch panes even when
// the pane does not take the focus.
void CMainFrame::ActivatePane(bool timeline) {
    m_timelineActive = timeline;
    if (timeline) {
        m_timeline->setFocus();
    } else {
        m_canvas->setFocus();
    }
    UpdateCommandUI();
}

void CMainFrame::RefreshBrushButtons() { m_brushBar->RefreshBrushButtons(); }

void CMainFrame::CheckBrushButton(int n) { m_brushBar->CheckBrushButton(n); }

void CMainFrame::ForwardOnionKey(int offset) {
    // The digit keys act on the canvas's onion skin, so the canvas is made active first, even when
    // the timeline had the focus.
    ActivatePane(false);
    m_canvas->OnOnionKey(offset);
}

void CMainFrame::ShowFrameNumber(int frame) { m_brushBar->ShowFrameNumber(frame); }

// The message stays until a status tip (see event) or another message replaces it.
void CMainFrame::SetMessageText(const char* text) { statusBar()->showMessage(text); }

void CMainFrame::ZoomChanged(int percent) {
    // The zoom is a view setting of its own: kept for the next start; turning and mirroring are not.
    if (m_profile.GetProfileInt("Settings", kZoomSetting, 100) != percent) {
        m_profile.WriteProfileInt("Settings", kZoomSetting, percent);
    }
    UpdateCommandUI();
}

int CMainFrame::AutosaveSeconds() const {
    const int seconds = m_profile.GetProfileInt("Settings", "AutosaveSeconds", 60);
    // Zero or a negative value turns autosave off, and anything under 5 seconds is raised to 5.
    // Examples: 0 gives 0, 3 gives 5, and 60 (the default) gives 60.
    return seconds <= 0 ? 0 : std::max(seconds, 5);
}

// Each tick first asks the recovery store to Finish the copy begun on an earlier tick, then has
// the document autosave again.
void CMainFrame::OnAutosaveTimer() {
    RecoveryStore& recovery = m_doc.Recovery();
    if (recovery.Writing()) {
        return; // a slow disk: the copy being written is the newest there is
    }
    // Told in the status bar, once until a copy is written again: never a box while the user draws.
    if (!recovery.Finish()) {
        // m_bAutosaveFailureShown keeps the message from repeating on every tick until a Finish
        // succeeds and clears it.
        if (!m_bAutosaveFailureShown) {
            SetMessageText("Autosave failed: the recovery copy could not be written.");
            m_bAutosaveFailureShown = true;
        }
    } else {
        m_bAutosaveFailureShown = false;
    }
    // A failure reported by Autosave itself uses the same flag, so it too is shown only once.
    if (m_doc.Autosave() == COrvaneDoc::AutosaveResult::Failed && !m_bAutosaveFailureShown) {
        SetMessageText("Autosave failed: the recovery copy could not be written.");
        m_bAutosaveFailureShown = true;
    }
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // An empty tip puts "Ready" back instead of leaving the status bar blank.
        statusBar()->showMessage(tip.isEmpty() ? QString(kIdleText) : tip);
        return true;
    }
    return QMainWindow::event(event);
}

// The key is checked against the shortcuts of every action, whether the action is enabled or not.
bool CMainFrame::IsCommandKey(const QKeyEvent& event) const {
    // The keypad's arrows, Home and End are the commands' keys too.
    const QKeySequence pressed(
        QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
    for (const auto& [id, action] : m_actions) {
        if (action->shortcuts().contains(pressed)) {
            return true;
        }
    }
    return false;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // An enabled command takes its key as a shortcut before the pane sees it, so a command's key that
    // gets here is a disabled command's. The panes would take Left and Right as a scroll by one step.
    if (event->type() == QEvent::KeyPress && IsCommandKey(*static_cast<QKeyEvent*>(event))) {
        // Returning true drops the key, so the pane never sees it.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // When SaveModified returns false, the close is refused and the window stays open.
    if (!m_docs.SaveModified()) {
        event->ignore();
        return;
    }
    // A failure to write the recent-file list does not stop the window from closing.
    if (!m_docs.SaveStdProfileSettings()) {
        // The window is going: standard error is the one place left to say so.
        std::fprintf(stderr, "tamblin: the recent files could not be saved in %s\n", m_profile.GetPath().c_str());
    }
    event->accept();
}

void CMainFrame::PrintTo(QPrinter& printer) {
    QPainter painter(&printer);
    // The page is the printable area, measured in printer pixels at the printer's resolution,
    // starting at 0,0.
    const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    m_canvas->DrawForPrinting(painter, page);
}

void CMainFrame::OnFilePrint() {
    // The printer is made on first use of any print command and kept, so print, preview and setup
    // share its settings. The destructor deletes it.
    if (m_printer == nullptr) {
        m_printer = new QPrinter(QPrinter::HighResolution);
    }
    QPrintDialog dialog(m_printer, this);
    // Nothing prints when the print dialog is cancelled.
    if (dialog.exec() == QDialog::Accepted) {
        PrintTo(*m_printer);
    }
}

void CMainFrame::OnFilePrintPreview() {
    if (m_printer == nullptr) {
        m_printer = new QPrinter(QPrinter::HighResolution);
    }
    QPrintPreviewDialog preview(m_printer, this);
    // The preview asks for pages whenever it needs them and draws them through PrintTo.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { PrintTo(*printer); });
    // The inner preview widget is looked up by type. When none is found, the view mode is neither
    // set nor saved.
    auto* pages = preview.findChild<QPrintPreviewWidget*>();
    // "PreviewPages" keeps how many pages the preview shows side by side.
    const int shown = m_profile.GetProfileInt("Settings", "PreviewPages", 0);
    // Only a stored 2 opens in facing pages; 0 (the default) and 1 keep the dialog's own mode.
    if (pages != nullptr && shown == 2) {
        pages->setViewMode(QPrintPreviewWidget::FacingPagesView);
    }
    preview.exec();
    // The mode the user left the preview in is stored: 2 for facing pages, 1 for anything else.
    if (pages != nullptr) {
        m_profile.WriteProfileInt("Settings", "PreviewPages",
                                  pages->viewMode() == QPrintPreviewWidget::FacingPagesView ? 2 : 1);
    }
}

void CMainFrame::OnFilePrintSetup() {
    if (m_printer == nullptr) {
        m_printer = new QPrinter(QPrinter::HighResolution);
    }
    // Changes made in this dialog go straight into m_printer, so the next print or preview uses
    // them.
    QPageSetupDialog dialog(m_printer, this);
    dialog.exec();
}
