// The application's start-up and its main window, with scripted dialogs, prompts and file choosers.
#include "WindowFixture.h"
#include "support/DocFields.h"
#include "support/ShownTitle.h"

#include "canvas/CBrushBar.h"
#include "canvas/CBrushSettingsDlg.h"
#include "canvas/COrvaneView.h"
#include "framework/CProfile.h"
#include "framework/Messages.h"
#include "shell/CFrameSplitter.h"
#include "shell/CMainFrame.h"
#include "shell/COrvaneApp.h"
#include "shell/CTimeView.h"
#include "shell/DisclaimerDlgData.h"
#include "shell/StartDlgData.h"

#include "doc/RecoveryStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>
#include <QStatusBar>
#include <QLabel>
#include <QTest>
#include <QToolBar>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

namespace {

// Steps for dialogs that are simply accepted or cancelled without touching their data.
int Yes(CDialogData&) { return IDOK; }
int No(CDialogData&) { return IDCANCEL; }

// Builds a step for the start dialog. It copies the recent files offered into offered when that is
// given and lets choose fill in the choice. The dialog ends with the chosen result only if New or
// Open was set, so an untouched choice reads as Esc.
ScriptedDialogRunner::Step Start(std::function<void(StartDlgData&)> choose, std::vector<std::string>* offered = nullptr) {
    // Everything is captured by value; offered is a pointer, so the vector it points at must
    // outlive the dialog's run.
    return [=](CDialogData& data) {
        auto& start = dynamic_cast<StartDlgData&>(data);
        if (offered != nullptr) {
            *offered = start.m_recentFiles;
        }
        choose(start);
        return start.m_bNew || start.m_bOpen ? StartDlgData::kChosenResult : IDCANCEL;
    };
}

} // namespace

class MainWindow : public WindowFixture {
protected:
    // Looks the menu up by its object name under the menu bar and lists its items' texts in order,
    // with "-" for each separator.
    QStringList MenuTexts(const QString& menu) {
        QStringList texts;
        for (QAction* a : frame->menuBar()->findChild<QMenu*>(menu)->actions()) {
            texts << (a->isSeparator() ? "-" : a->text());
        }
        return texts;
    }
};

// The disclaimer comes first. Declining it makes InitInstance fail before any frame exists and
// before any other dialog is shown, even with a file on the command line.
TEST_F(MainWindow, DecliningTheDisclaimerEndsBeforeAnyWindow) {
    dialogs.Then(No);
    EXPECT_FALSE(app.InitInstance({SaveAnimation("a.anm", 1)}));
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_EQ(dialogs.Shown(), std::vector<int>{DisclaimerDlgData::IDD});
}

// A path on the command line skips the start dialog: only the disclaimer is shown, the file opens
// with its three frames, and it heads the recent files.
TEST_F(MainWindow, FileOnTheCommandLineOpensDirectlyInAMaximisedWindow) {
    const std::string path = SaveAnimation("walk.anm", 3);
    dialogs.Then(Yes);
    ASSERT_TRUE(app.InitInstance({path}));
    frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(dialogs.Shown(), std::vector<int>{DisclaimerDlgData::IDD}); // no start dialog
    EXPECT_EQ(ShownTitle(*frame), "walk.anm - Tamblin");
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(app.Doc().FrameCount(), 3);
    EXPECT_EQ(app.Docs().RecentFiles()[0], path);
}

TEST_F(MainWindow, StartUpEndsWheneverNoWindowComesAbout) {
    // Three ways the start dialog can end with no document. Esc. New, whose size dialog has no
    // scripted step and so is cancelled. Open, whose file chooser has no scripted path and so
    // returns nothing.
    const std::vector<ScriptedDialogRunner::Step> starts = {
        Start([](StartDlgData&) {}),                             // Esc
        Start([](StartDlgData& s) { s.m_bNew = true; }),         // New Animation then cancelled
        Start([](StartDlgData& s) { s.m_bOpen = true; }),        // open dialog cancelled
    };
    for (const auto& start : starts) {
        // Each case gets its own runner and app, so its script starts empty; the prompt, file
        // chooser and profile are the fixture's.
        ScriptedDialogRunner runner;
        COrvaneApp other(prompt, runner, files, profile);
        runner.Then(Yes);
        runner.Then(start);
        EXPECT_FALSE(other.InitInstance({}));
        EXPECT_EQ(other.MainFrame(), nullptr);
    }
    // A command-line file that does not exist brings one failure message and no window.
    dialogs.Then(Yes);
    EXPECT_FALSE(app.InitInstance({dir.Path("missing.anm")}));
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{msg::kFailedToOpenDocument});
    EXPECT_EQ(app.MainFrame(), nullptr);
}

// Recent entries sit in slots 1 and 3 with slot 2 empty. The start dialog is offered them in slot
// order with the gap closed, and opening from it never asks the file chooser.
TEST_F(MainWindow, StartDialogOffersTheRecentFilesAndOpensTheChosenOne) {
    const std::string a = SaveAnimation("a.anm", 2), b = SaveAnimation("b.anm", 4);
    profile.WriteProfileString("Recent File List", "File1", b);
    profile.WriteProfileString("Recent File List", "File3", a);
    std::vector<std::string> offered;
    dialogs.Then(Yes);
    dialogs.Then(Start(
        [&](StartDlgData& s) {
            s.m_bOpen = true;
            s.m_strPath = a;
        },
        &offered));
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_EQ(offered, (std::vector<std::string>{b, a}));
    EXPECT_EQ(app.Doc().FrameCount(), 2);
    EXPECT_EQ(files.Asked(), 0);
}

// A recent file that has gone fails to open: it leaves the list and the settings, and the start dialog
// comes again without it. The File menu's recent files drop such an entry too.
TEST_F(MainWindow, ARecentFileThatFailsToOpenLeavesTheList) {
    // gone.anm is never written, so opening it fails.
    const std::string kept = SaveAnimation("kept.anm", 2), gone = dir.Path("gone.anm");
    profile.WriteProfileString("Recent File List", "File1", gone);
    profile.WriteProfileString("Recent File List", "File2", kept);
    std::vector<std::string> first, second;
    dialogs.Then(Yes);
    dialogs.Then(Start(
        [&](StartDlgData& s) {
            s.m_bOpen = true;
            s.m_strPath = gone;
        },
        &first));
    // After the failure the start dialog comes again, now without gone; this time New is chosen,
    // then the size dialog.
    dialogs.Then(Start([](StartDlgData& s) { s.m_bNew = true; }, &second));
    dialogs.Then(NewSize(64, 48));
    ASSERT_TRUE(app.InitInstance({}));
    frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{msg::kFailedToOpenDocument});
    EXPECT_EQ(first, (std::vector<std::string>{gone, kept}));
    EXPECT_EQ(second, std::vector<std::string>{kept});
    // The settings are rewritten without the failed entry: kept moves up to File1 and File2 is
    // emptied.
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1", ""), kept);
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File2", ""), "");

    // Deleting kept makes the menu's first entry fail too. A second message shows, and once the
    // menu refreshes the slot falls back to its disabled placeholder.
    std::filesystem::remove(kept);
    frame->OnCmdMsg(ID_FILE_MRU_FILE1);
    EXPECT_EQ(prompt.Shown().size(), 2u);
    frame->FileMenu()->aboutToShow();
    EXPECT_EQ(frame->Action(ID_FILE_MRU_FILE1)->text(), "Recent File");
    EXPECT_FALSE(frame->Action(ID_FILE_MRU_FILE1)->isEnabled());
}

// A new animation from the start dialog is untitled, shows Ready, stands on frame 1 and gives the
// timeline pane its set height.
TEST_F(MainWindow, NewAnimationFromTheStartDialog) {
    StartNew();
    EXPECT_EQ(ShownTitle(*frame), "Untitled - Tamblin");
    EXPECT_EQ(app.Doc().Width(), 68);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Ready");
    EXPECT_EQ(frame->BrushBar()->FrameNumberBox()->text(), "1");
    EXPECT_EQ(frame->Splitter()->sizes().front(), CMainFrame::kTimelineHeight);
}

// Compares every item's text, with its mnemonic and tab-separated shortcut and separators as "-".
// It also compares the menu bar's titles and the toolbar's tooltips, with separators there as "|".
TEST_F(MainWindow, MenusHoldTheirItemsInOrder) {
    StartNew();
    EXPECT_EQ(MenuTexts("File"), (QStringList{"&New", "&Open", "&Save\tCtrl+S", "Save &As...", "&Revert To Saved",
                                              "&Import...\tCtrl+I", "E&xport", "-", "&Print...\tCtrl+P", "Print Pre&view", "P&rint Setup...",
                                              "-", "Recent File", "", "", "", "-", "E&xit"}));
    EXPECT_EQ(MenuTexts("Edit"), (QStringList{"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V",
                                              "Paste &Lines\tCtrl+B", "Box &Selection\tB", "C&lear Frame\tBACKSPACE",
                                              "&Brush Settings"}));
    EXPECT_EQ(MenuTexts("Frames"), (QStringList{"&First Frame\tHOME", "Pre&vious Frame\tLEFT", "&Next Frame\tRIGHT",
                                                "&Last Frame\tEND", "&Add Frame\tA", "&Delete Frame\tDEL", "&Play\tP",
                                                "&Settings"}));
    EXPECT_EQ(MenuTexts("Audio"), (QStringList{"&Load\tL", "&Sound\tS"}));
    QStringList menuBar;
    for (QAction* a : frame->menuBar()->actions()) {
        menuBar << a->text();
    }
    EXPECT_EQ(menuBar, (QStringList{"&File", "&Edit", "F&rames", "&Audio", "&View", "&Help"}));
    EXPECT_EQ(frame->Action(ID_AUDIO_LOAD)->statusTip(), "Loads an audio file to be played with animation");
    EXPECT_EQ(frame->Action(ID_AUDIO_SOUND)->toolTip(), "Sound ON/OFF");
    EXPECT_TRUE(frame->Action(ID_AUDIO_SOUND)->isCheckable());
    EXPECT_EQ(MenuTexts("View"), (QStringList{"&Toolbar", "&Status Bar", "&Onion Skin\tO", "Zoom &In\tCtrl++",
                                              "Zoom &Out\tCtrl+-", "&Actual Size\tCtrl+0", "&Fit in Window\tCtrl+Shift+0",
                                              "Rotate &Left\t[", "Rotate &Right\t]", "&Mirror View\tM",
                                              "Reset &Rotation\tR"}));
    EXPECT_EQ(MenuTexts("Help"), (QStringList{"&About Tamblin..."}));
    EXPECT_EQ(frame->Action(ID_EDIT_PASTE_LINES)->statusTip(), "Pastes Just Lines");
    EXPECT_EQ(frame->Action(ID_EDIT_PASTE_LINES)->toolTip(), "Paste Lines");
    QStringList toolbar;
    for (QAction* a : frame->ToolBar()->actions()) {
        toolbar << (a->isSeparator() ? "|" : a->toolTip());
    }
    EXPECT_EQ(toolbar, (QStringList{"New", "Open", "Save", "|", "Cut", "Copy", "Paste", "Paste Lines", "|",
                                    "Box Selection", "|", "Clear Frame", "|", "Add Frame", "Delete Frame", "|",
                                    "Play", "Frame Settings", "Sound ON/OFF", "|", "Brush Settings", "|",
                                    "Toggles Onion Skin", "|", "Print", "About"}));
}

// Undo and Redo, from their keys, step through a stroke and an added frame; Redo's item follows.
TEST_F(MainWindow, RedoFollowsTheHistory) {
    // The sequence is a stroke, then an added frame. Ctrl+Z and Alt+Backspace both undo, and
    // Ctrl+Y and Ctrl+Shift+Z both redo.
    StartNew();
    COrvaneDoc& doc = app.Doc();
    const auto redo = [&] { return frame->Action(ID_EDIT_REDO)->isEnabled(); };
    const auto key = [](QKeySequence keys) {
        QTest::keySequence(QApplication::focusWidget(), keys);
    };
    EXPECT_FALSE(redo());
    QWidget* port = frame->Canvas()->viewport();
    // A click on the canvas makes the first undoable change, a stroke.
    QTest::mouseClick(port, Qt::LeftButton, {}, port->rect().center());
    key(QKeySequence("A"));
    ASSERT_EQ(doc.FrameCount(), 2);
    key(QKeySequence("Ctrl+Z"));
    EXPECT_EQ(doc.FrameCount(), 1);
    EXPECT_TRUE(redo());
    // This undoes the stroke as well. With nothing left to undo, the document counts as unmodified
    // and Undo is disabled.
    key(QKeySequence("Alt+Backspace"));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(frame->Action(ID_EDIT_UNDO)->isEnabled());
    key(QKeySequence("Ctrl+Y"));
    EXPECT_TRUE(doc.IsModified());
    // This redoes the added frame, emptying the redo history.
    key(QKeySequence("Ctrl+Shift+Z"));
    EXPECT_EQ(doc.FrameCount(), 2);
    EXPECT_FALSE(redo());
    // The star comes from ShownTitle, which turns the "[*]" marker into "*" while the window is
    // marked modified.
    EXPECT_EQ(ShownTitle(*frame), "Untitled* - Tamblin");
}

// Each command's enabled state follows the document: no undo, cut, paste, delete, revert or recent
// file on a fresh animation, while Add Frame is always available.
TEST_F(MainWindow, ItemsFollowTheirUpdateRules) {
    StartNew();
    COrvaneDoc& doc = app.Doc();
    const auto enabled = [&](int id) { return frame->Action(id)->isEnabled(); };
    EXPECT_FALSE(enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(enabled(ID_EDIT_CUT));
    EXPECT_FALSE(enabled(ID_EDIT_PASTE));
    EXPECT_FALSE(enabled(ID_FRAME_DELETE));
    EXPECT_FALSE(enabled(ID_FILE_REVERT));
    EXPECT_FALSE(enabled(ID_FILE_MRU_FILE1));
    EXPECT_TRUE(enabled(ID_FRAME_ADD));

    QWidget* port = frame->Canvas()->viewport();
    QTest::mouseClick(port, Qt::LeftButton, {}, port->rect().center());
    frame->UpdateCommandUI(); // what the idle refresh does
    EXPECT_TRUE(enabled(ID_EDIT_UNDO));
    EXPECT_TRUE(doc.IsModified());

    // Adding a frame makes the new frame current. As the last of two frames, it leaves Next
    // disabled.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    EXPECT_EQ(doc.FrameCount(), 2);
    EXPECT_TRUE(enabled(ID_FRAME_DELETE));
    EXPECT_FALSE(enabled(ID_FRAME_NEXT));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right); // disabled on the last frame: nothing happens
    EXPECT_EQ(doc.CurFrame(), 1);
    // Home goes to frame index 0, which the frame box shows as 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    EXPECT_EQ(doc.CurFrame(), 0);
    EXPECT_EQ(frame->BrushBar()->FrameNumberBox()->text(), "1");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O);
    EXPECT_TRUE(frame->Action(ID_VIEW_ONION_SKIN)->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_6); // onion mode: frame 1 joins the list
    EXPECT_EQ(doc.OnionCount(), 1);
    // Space toggles the eraser, and the palette's rubber button follows it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(doc.EraserOn(), 1);
    EXPECT_TRUE(frame->BrushBar()->RubberButton()->isChecked());
}

// On the first frame Home and Left are disabled, on the last End and Right: their keys then do nothing,
// where the active pane would take Left and Right as a scroll by one step.
struct DisabledKey {
    const char* name;
    // Which pane has focus: the timeline if true, the canvas if false.
    bool timeline;
    // Start on the last frame, where Right and End are disabled, rather than the first, where Left
    // and Home are.
    bool lastFrame;
    Qt::Key key;
};

class DisabledFrameKey : public MainWindow, public ::testing::WithParamInterface<DisabledKey> {};

TEST_P(DisabledFrameKey, LeavesTheActivePaneWhereItIs) {
    const DisabledKey& row = GetParam();
    // The canvas scrolls a picture larger than itself; the timeline has more frames than cells.
    ASSERT_NO_FATAL_FAILURE(row.timeline ? StartWithNewAnimation() : StartWithNewAnimation(1600, 1200));
    ASSERT_NO_FATAL_FAILURE(ShowActive());
    COrvaneDoc& doc = app.Doc();
    // A hundred frames give the timeline more frames than cells; the canvas only needs two, so
    // first and last differ.
    while (doc.FrameCount() < (row.timeline ? 100 : 2)) {
        doc.OnAddFrame();
    }
    frame->OnCmdMsg(row.lastFrame ? ID_FRAME_LAST : ID_FRAME_FIRST);
    frame->ActivatePane(row.timeline);
    QAbstractScrollArea* pane = row.timeline ? static_cast<QAbstractScrollArea*>(frame->Timeline())
                                             : static_cast<QAbstractScrollArea*>(frame->Canvas());
    // The key goes to the pane, so the pane must hold focus for the check to mean anything.
    ASSERT_EQ(QApplication::focusWidget(), pane);
    if (row.timeline) {
        // Moves the timeline's view off its start, so a scroll left would show in m_nFirstFrame.
        frame->Timeline()->OnHScroll(CTimeView::ScrollCode::ThumbPosition, 10);
    } else {
        for (QScrollBar* bar : {pane->horizontalScrollBar(), pane->verticalScrollBar()}) {
            ASSERT_GT(bar->maximum(), 2);
            // Half the maximum on both bars leaves room to move either way; the ASSERT_GT above
            // makes sure that room exists.
            bar->setValue(bar->maximum() / 2);
        }
    }
    // Takes a snapshot of the current frame, both scroll positions and the first timeline cell;
    // after the key, every one must be unchanged.
    const int current = doc.CurFrame();
    const int across = pane->horizontalScrollBar()->value();
    const int down = pane->verticalScrollBar()->value();
    const int firstCell = frame->Timeline()->m_nFirstFrame;

    QTest::keyClick(pane, row.key);
    EXPECT_EQ(doc.CurFrame(), current);
    EXPECT_EQ(pane->horizontalScrollBar()->value(), across);
    EXPECT_EQ(pane->verticalScrollBar()->value(), down);
    EXPECT_EQ(frame->Timeline()->m_nFirstFrame, firstCell);
}

// One row for each disabled key on each pane; the last argument names each case after its row.
INSTANTIATE_TEST_SUITE_P(Rows, DisabledFrameKey,
                         ::testing::Values(DisabledKey{"TimelineLeft", true, false, Qt::Key_Left},
                                           DisabledKey{"TimelineHome", true, false, Qt::Key_Home},
                                           DisabledKey{"TimelineRight", true, true, Qt::Key_Right},
                                           DisabledKey{"TimelineEnd", true, true, Qt::Key_End},
                                           DisabledKey{"CanvasLeft", false, false, Qt::Key_Left},
                                           DisabledKey{"CanvasHome", false, false, Qt::Key_Home},
                                           DisabledKey{"CanvasRight", false, true, Qt::Key_Right},
                                           DisabledKey{"CanvasEnd", false, true, Qt::Key_End}),
                         [](const auto& info) { return std::string(info.param.name); });

// F6 gives the timeline focus. There the eraser toggle is not handled, so OnCmdMsg returns false
// and the eraser stays off. An onion digit is handled, and it hands focus back to the canvas.
TEST_F(MainWindow, WhileTheTimelineIsActiveDigitsReachTheCanvasAndSpaceDoesNothing) {
    StartNew();
    app.Doc().OnAddFrame();
    app.Doc().OnFirstFrame();
    frame->OnCmdMsg(ID_NEXT_PANE); // F6
    EXPECT_TRUE(frame->TimelineActive());
    EXPECT_FALSE(frame->OnCmdMsg(ID_VIEW_TOGGLE_ERASER));
    EXPECT_EQ(app.Doc().EraserOn(), 0);
    frame->OnCmdMsg(ID_VIEW_ONION_SKIN);
    EXPECT_TRUE(frame->OnCmdMsg(ID_ONION_PLUS1));
    EXPECT_EQ(app.Doc().OnionCount(), 1);
    EXPECT_FALSE(frame->TimelineActive());
}

// Replacing or closing a modified animation asks Yes/No/Cancel first. Cancel keeps it, Yes saves
// it through Save As, and No drops the changes.
TEST_F(MainWindow, ModifiedAnimationAsksBeforeItIsReplacedOrClosed) {
    StartNew();
    app.Doc().OnAddFrame();
    ASSERT_TRUE(app.Doc().IsModified());

    prompt.AnswerNext(CPrompt::Answer::Cancel);
    // Cancel still reports the command as handled: the question shows and both frames remain.
    EXPECT_TRUE(frame->OnCmdMsg(ID_FILE_NEW));
    EXPECT_EQ(prompt.Shown().back(), "Save changes to Untitled?");
    EXPECT_EQ(app.Doc().FrameCount(), 2);

    // Yes saves through Save As first; the new name goes to the recent files.
    const std::string path = dir.Path("saved.anm");
    files.Then(dir.Path("saved")); // the extension is added
    prompt.AnswerNext(CPrompt::Answer::Yes);
    // After the save, New goes on to its size dialog.
    dialogs.Then(NewSize(20, 10));
    EXPECT_TRUE(frame->OnCmdMsg(ID_FILE_NEW));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(files.Suggested(), "Untitled.anm");
    EXPECT_EQ(app.Doc().Width(), 24);
    // The new document is untitled and unmodified, while the file just saved heads the recent
    // list.
    EXPECT_EQ(ShownTitle(*frame), "Untitled - Tamblin");
    EXPECT_EQ(app.Docs().RecentFiles()[0], path);

    app.Doc().OnAddFrame();
    EXPECT_EQ(ShownTitle(*frame), "Untitled* - Tamblin");
    prompt.AnswerNext(CPrompt::Answer::Cancel);
    // Cancel vetoes the close and the window stays. No lets it close without saving, and the
    // recent list is in the profile afterwards.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    prompt.AnswerNext(CPrompt::Answer::No);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1", ""), path);
}

TEST_F(MainWindow, RecentFilesShowNewestFirstAndReopen) {
    StartNew();
    const std::string a = SaveAnimation("a.anm", 2), b = SaveAnimation("b.anm", 3);
    // Each Open takes the next scripted path; b is opened last, so it is the newest.
    files.Then(a);
    ASSERT_TRUE(frame->OnCmdMsg(ID_FILE_OPEN));
    files.Then(b);
    ASSERT_TRUE(frame->OnCmdMsg(ID_FILE_OPEN));
    frame->FileMenu()->aboutToShow();
    // aboutToShow refreshes the recent entries; each label is "&" and its number, then the path.
    EXPECT_TRUE(frame->Action(ID_FILE_MRU_FILE1)->text().startsWith("&1 "));
    EXPECT_TRUE(frame->Action(ID_FILE_MRU_FILE1)->text().endsWith("b.anm"));
    EXPECT_TRUE(frame->Action(ID_FILE_MRU_FILE2)->text().endsWith("a.anm"));
    // Choosing the second entry reopens a, the older file.
    ASSERT_TRUE(frame->OnCmdMsg(ID_FILE_MRU_FILE2));
    EXPECT_EQ(app.Doc().FrameCount(), 2);
    EXPECT_EQ(ShownTitle(*frame), "a.anm - Tamblin");
}

// The drag first takes the pointer about 90 pixels down the splitter. From there the bar stops
// following it: the later move to 300 and the release leave the top pane at the size it had
// reached, which is still above kTimelineHeight.
TEST_F(MainWindow, SplitBarStopsFollowingThePointerBelowOneHundredPixels) {
    StartNew();
    CFrameSplitter* splitter = frame->Splitter();
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grab = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grab);
    // Adding 90 minus the handle's top to the handle-local grab point puts the pointer 90 pixels,
    // plus half the handle's height, down the splitter.
    QTest::mouseMove(handle, grab + QPoint(0, 90 - handle->y()));
    const int reached = splitter->sizes().front();
    QTest::mouseMove(handle, handle->mapFrom(splitter, QPoint(grab.x(), 300)));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFrom(splitter, QPoint(grab.x(), 300)));
    EXPECT_GT(reached, CMainFrame::kTimelineHeight);
    EXPECT_EQ(splitter->sizes().front(), reached);
}

// The page is rasterised as a reader would see it: the frame's picture, black but for its white
// bottom-right quarter, fills the page's width at its own proportions, the right way up.
TEST_F(MainWindow, PrintsTheCanvasPicture) {
    StartNew();
    COrvaneDoc& doc = app.Doc();
    const int w = doc.Width(), h = doc.Height();
    // DocFields gives direct access to the frame's pixels: fill it black, then paint the
    // bottom-right quarter white.
    Frame& picture = DocFields(doc).m_frames[0];
    picture.Fill(0);
    for (int y = h / 2; y < h; ++y) { // rows from the top; the frame keeps its bottom row first
        // Storage row h-1-y holds picture row y. Starting at w/2 and writing w - w/2 pixels covers
        // the right half even for an odd width: for w = 5 that is columns 2 to 4.
        std::fill_n(picture.GetPixels() + std::size_t(h - 1 - y) * w + w / 2, w - w / 2, std::uint8_t(255));
    }
    doc.UpdateAllViews(HINT_CANVAS);

    const std::string pdf = dir.Path("print.pdf");
    // Printing to a PDF file lets the page be checked without a printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    frame->PrintTo(printer);
    // pdftoppm rasterises the PDF to a grey PNG at 40 dots per inch; -singlefile makes the output
    // page.png.
    ASSERT_EQ(QProcess::execute("pdftoppm",
                                {"-r", "40", "-gray", "-png", "-singlefile", QString::fromStdString(pdf),
                                 QString::fromStdString(dir.Path("page"))}),
              0)
        << "pdftoppm (poppler-utils) could not read the printed file";
    const QImage page(QString::fromStdString(dir.Path("page.png")));
    ASSERT_FALSE(page.isNull());

    // The ink's bounds are the picture's.
    QRect ink;
    // Collects the bounding box of every pixel darker than mid-grey; each |= grows the rectangle
    // to take in one more pixel.
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) < 128) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(ink.isEmpty()) << "blank page";
    EXPECT_GT(ink.width(), page.width() * 2 / 3) << "the picture fills the page's width within its margins";
    // A width-to-height ratio within 0.05 of the frame's own shows the picture was not stretched.
    EXPECT_NEAR(double(ink.width()) / ink.height(), double(w) / h, 0.05);
    EXPECT_LT(ink.top(), page.height() / 4) << "the picture starts at the top of the page";
    // Samples the page at fractions of the ink box. (0.75, 0.75) lies in the bottom-right quarter,
    // which is white only if the picture is the right way up.
    const auto gray = [&](double fx, double fy) {
        return qGray(page.pixel(ink.left() + int(fx * ink.width()), ink.top() + int(fy * ink.height())));
    };
    EXPECT_LT(gray(0.25, 0.25), 64) << "top left";
    EXPECT_LT(gray(0.75, 0.25), 64) << "top right";
    EXPECT_LT(gray(0.25, 0.75), 64) << "bottom left";
    EXPECT_GT(gray(0.75, 0.75), 192) << "bottom right";
}

// The preview's page mode is stored as PreviewPages: 2 for facing pages, 1 for a single page. The
// next preview opens in the stored mode.
TEST_F(MainWindow, PrintPreviewKeepsItsPagesSideBySideInTheSettings) {
    StartNew();
    const auto preview = [&](std::function<void(QPrintPreviewWidget*)> act) {
        // The zero-delay timer fires once the preview's modal loop runs; it acts on the preview
        // widget, then rejects the dialog so the command returns.
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(dialog->findChild<QPrintPreviewWidget*>());
            dialog->reject();
        });
        EXPECT_TRUE(frame->OnCmdMsg(ID_FILE_PRINT_PREVIEW));
    };
    preview([](QPrintPreviewWidget* pages) { pages->setViewMode(QPrintPreviewWidget::FacingPagesView); });
    EXPECT_EQ(profile.GetProfileInt("Settings", "PreviewPages", 0), 2);
    QPrintPreviewWidget::ViewMode shown = QPrintPreviewWidget::SinglePageView;
    preview([&](QPrintPreviewWidget* pages) {
        shown = pages->viewMode();
        pages->setViewMode(QPrintPreviewWidget::SinglePageView);
    });
    EXPECT_EQ(shown, QPrintPreviewWidget::FacingPagesView);
    EXPECT_EQ(profile.GetProfileInt("Settings", "PreviewPages", 0), 1);
}

// The chosen brush and a pressed RUBBER stand out: a frame in the palette's highlight colour runs
// around the checked button's picture, and around no other.
TEST_F(MainWindow, PaletteFramesTheChosenBrushAndAPressedRubber) {
    StartNew();
    CBrushBar* bar = frame->BrushBar();
    const QColor highlight = bar->palette().color(QPalette::Highlight);
    // Highlight pixels along each side of the button's picture: the bands between its middle and its
    // edges, a quarter of its size from each edge.
    const auto sides = [&](const QImage& palette, const QAbstractButton* button) {
        const QRect r(button->mapTo(bar, QPoint(0, 0)), button->size());
        std::array<int, 4> found{}; // top, bottom, left, right
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (palette.pixelColor(x, y) != highlight) {
                    continue;
                }
                // Each comparison adds 1 when true and 0 when false.
                found[0] += y < r.top() + r.height() / 4;
                found[1] += y > r.bottom() - r.height() / 4;
                found[2] += x < r.left() + r.width() / 4;
                found[3] += x > r.right() - r.width() / 4;
            }
        }
        return found;
    };
    const auto expectFramedWhenChecked = [&](const char* step) {
        const QImage palette = bar->grab().toImage();
        std::vector<QAbstractButton*> buttons{bar->RubberButton()};
        for (int i = 0; i < COrvaneDoc::kBrushCount; ++i) {
            buttons.push_back(bar->BrushButton(i));
        }
        for (const QAbstractButton* button : buttons) {
            const std::array<int, 4> found = sides(palette, button);
            const std::string name = step + (" " + button->objectName().toStdString());
            if (button->isChecked()) {
                for (int side = 0; side < 4; ++side) {
                    // A checked button needs at least half its shorter side in highlight pixels
                    // along every side; a 40 by 30 button needs 15.
                    EXPECT_GE(found[side], std::min(button->width(), button->height()) / 2)
                        << name << " side " << side;
                }
            } else {
                // An unchecked button may have no highlight pixel in any of the four bands.
                EXPECT_EQ(found, (std::array<int, 4>{})) << name;
            }
        }
    };

    // Each step changes which buttons are checked, then checks every button: the checked ones
    // framed, the others not.
    QTest::mouseClick(bar->BrushButton(7), Qt::LeftButton);
    ASSERT_TRUE(bar->BrushButton(7)->isChecked());
    expectFramedWhenChecked("brush 7");
    QTest::mouseClick(bar->BrushButton(2), Qt::LeftButton);
    ASSERT_TRUE(bar->BrushButton(2)->isChecked());
    expectFramedWhenChecked("brush 2");
    QTest::mouseClick(bar->RubberButton(), Qt::LeftButton);
    ASSERT_TRUE(bar->RubberButton()->isChecked());
    expectFramedWhenChecked("rubber on");
    // Releasing the rubber must take its frame away again.
    QTest::mouseClick(bar->RubberButton(), Qt::LeftButton);
    ASSERT_FALSE(bar->RubberButton()->isChecked());
    expectFramedWhenChecked("rubber off");
}

// Accepting the brush settings with a new size and hardness redraws brush 0's picture and marks
// the document modified.
TEST_F(MainWindow, AcceptedBrushSettingsRedrawTheBrushPicture) {
    StartNew();
    const QImage before = frame->BrushBar()->BrushButton(0)->icon().pixmap(40, 40).toImage();
    dialogs.Then<CBrushSettingsDlg>([](CBrushSettingsDlg& dlg) {
        dlg.m_nSize = 30;
        dlg.m_nHardness = 100;
    });
    ASSERT_TRUE(frame->OnCmdMsg(ID_EDIT_BRUSH_SETTINGS));
    const QImage after = frame->BrushBar()->BrushButton(0)->icon().pixmap(40, 40).toImage();
    EXPECT_NE(before, after);
    // The centre of the 40 by 40 picture falls inside the drawn brush.
    EXPECT_EQ(after.pixelColor(20, 20), QColor(0, 0, 0)); // the hard size-30 core
    EXPECT_TRUE(app.Doc().IsModified());
}

// Recovery copies as a run that ended badly leaves them: an animation of `frames` frames of the
// given file (empty: untitled) autosaved at `time`, by a process that no longer runs.
class RecoveryAtStart : public MainWindow {
protected:
    // Forks a child that exits at once and reaps it, so the copies can name as their owner a
    // process that no longer runs.
    RecoveryAtStart() {
        std::filesystem::create_directories(folder);
        const pid_t child = fork();
        if (child == 0) {
            _exit(0);
        }
        waitpid(child, nullptr, 0);
        gone = long(child);
    }
    // Saves an animation, moves it into the recovery folder and writes its side file: the document
    // path (empty for untitled), the time and the owner pid.
    void LeaveCopy(const std::string& name, int frames, const std::string& document, const std::string& time) {
        std::filesystem::rename(SaveAnimation(name + ".anm", frames), folder + "/" + name + ".anm");
        std::ofstream(folder + "/" + name + ".side")
            << "tamblin recovery 1\npath=" << document << "\ntime=" << time << "\npid=" << gone << "\n";
    }
    // Built from the fixture's temporary folder, which the base class sets up before this member.
    const std::string folder = dir.Path("recovery");
    long gone = 0;
};

// Start-up offers the copies, newest first, before the start dialog; No keeps them for the next start.
TEST_F(RecoveryAtStart, DeclinedCopiesAreKeptForTheNextStart) {
    // The questions come newest first, so the first No answers the newer copy and the second the
    // older.
    LeaveCopy("older", 2, "", "2026-12-12 18:00:00");
    LeaveCopy("newer", 3, dir.Path("walk.anm"), "2026-12-13 09:15:00");
    prompt.AnswerNext(CPrompt::Answer::No);
    prompt.AnswerNext(CPrompt::Answer::No);
    ASSERT_NO_FATAL_FAILURE(StartWithNewAnimation());
    EXPECT_EQ(prompt.Shown(),
              (std::vector<std::string>{"Tamblin did not close properly. Recover the changes to " +
                                            dir.Path("walk.anm") + " autosaved at 2026-12-13 09:15:00?",
                                        "Tamblin did not close properly. Recover the changes to Untitled "
                                        "autosaved at 2026-12-12 18:00:00?"}));
    // Both copies still name a process that no longer runs, so both are found again.
    EXPECT_EQ(RecoveryStore(folder).FindOrphans().size(), 2u);
}

// Discard deletes a copy; Yes opens one under its own name with its changes unsaved, instead of the
// start dialog, and Save puts the work where it belongs.
TEST_F(RecoveryAtStart, RecoveringACopyOpensItUnderItsOwnName) {
    LeaveCopy("older", 2, dir.Path("walk.anm"), "2026-12-12 18:00:00");
    LeaveCopy("newer", 3, dir.Path("walk.anm"), "2026-12-13 09:15:00");
    // Newest first: Discard deletes newer, and Yes recovers older with its two frames.
    prompt.AnswerNext(CPrompt::Answer::Discard);
    prompt.AnswerNext(CPrompt::Answer::Yes);
    dialogs.Then(Yes); // the disclaimer, and nothing after it
    ASSERT_TRUE(app.InitInstance({}));
    frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(prompt.Shown().size(), 2u);
    EXPECT_EQ(app.Doc().FrameCount(), 2);
    EXPECT_EQ(app.Doc().GetPathName(), dir.Path("walk.anm"));
    EXPECT_TRUE(app.Doc().IsModified());
    EXPECT_EQ(ShownTitle(*frame), "walk.anm* - Tamblin");
    EXPECT_FALSE(std::filesystem::exists(folder + "/newer.anm"));
    EXPECT_TRUE(RecoveryStore(folder).FindOrphans().empty()); // the older copy is this run's own now
    EXPECT_TRUE(frame->OnCmdMsg(ID_FILE_SAVE));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("walk.anm")));
    // Saving to the document's own path removes this run's copy, leaving the folder empty.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The interval comes from the settings; a copy that cannot be written is told once in the status bar,
// never in a box, and the next interval tries again.
TEST_F(MainWindow, AutosaveFollowsItsIntervalAndTellsAFailureOnce) {
    StartNew();
    // Pairs of stored value and expected interval: nothing stored (-1) gives 60, 0 stays 0, 3
    // gives 5, and 90 stays 90.
    for (const auto& [stored, seconds] : {std::pair{-1, 60}, std::pair{0, 0}, std::pair{3, 5}, std::pair{90, 90}}) {
        if (stored >= 0) {
            profile.WriteProfileInt("Settings", "AutosaveSeconds", stored);
        }
        EXPECT_EQ(frame->AutosaveSeconds(), seconds) << stored;
    }
    WriteBytes(dir.Path("file"), {1});
    app.Doc().Recovery().SetFolder(dir.Path("file/recovery")); // no folder can be made under a file
    prompt.Clear();
    // One change, one autosave tick, wait for the copy, clear the status bar, then a second tick
    // that reports how the first copy went.
    const auto changeAndTick = [&] {
        app.Doc().OnAddFrame();
        frame->OnAutosaveTimer();
        app.Doc().Recovery().Finish();
        frame->statusBar()->clearMessage();
        frame->OnAutosaveTimer(); // the next interval learns how the last copy went
    };
    changeAndTick();
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Autosave failed: the recovery copy could not be written.");
    changeAndTick();
    EXPECT_EQ(frame->statusBar()->currentMessage(), "") << "told once";
    app.Doc().Recovery().SetFolder(dir.Path("recovery"));
    frame->OnAutosaveTimer(); // unchanged since, but the last copy is still owed
    EXPECT_TRUE(app.Doc().Recovery().Finish());
    // Nothing went to a prompt, not even the failure.
    EXPECT_TRUE(prompt.Shown().empty());
    EXPECT_FALSE(std::filesystem::is_empty(dir.Path("recovery")));
}

// The view commands from their keys: zoom levels in the status bar's second pane, kept for the next
// start; turning and mirroring only for this run.
TEST_F(MainWindow, ViewKeysZoomTurnAndMirrorAndTheZoomIsKept) {
    StartNew();
    const auto key = [](QKeySequence keys) { QTest::keySequence(QApplication::focusWidget(), keys); };
    const auto pane = [&](const char* name) { return frame->statusBar()->findChild<QLabel*>(name)->text(); };
    EXPECT_EQ(pane("zoomPane"), "100%");
    EXPECT_EQ(pane("framePane"), "Frame 1 of 1");
    // Ctrl+= works as Zoom In; two presses take the zoom from 100% to 200%, and the new level is
    // written to the settings.
    key(QKeySequence("Ctrl+="));
    key(QKeySequence("Ctrl+="));
    EXPECT_EQ(frame->Canvas()->View().Zoom(), 200);
    EXPECT_EQ(pane("zoomPane"), "200%");
    EXPECT_EQ(profile.GetProfileInt("Settings", "Zoom", 0), 200);
    // Two turns right give an angle of 30. M mirrors, and R below resets both the turn and the
    // mirror.
    key(QKeySequence("]"));
    key(QKeySequence("]"));
    key(QKeySequence("M"));
    EXPECT_EQ(frame->Canvas()->View().Angle(), 30);
    EXPECT_TRUE(frame->Action(ID_VIEW_MIRROR)->isChecked());
    key(QKeySequence("R"));
    EXPECT_EQ(frame->Canvas()->View().Angle(), 0);
    EXPECT_FALSE(frame->Action(ID_VIEW_MIRROR)->isChecked());
    // A adds a frame, and the frame pane follows.
    key(QKeySequence("A"));
    EXPECT_EQ(pane("framePane"), "Frame 2 of 2");
    key(QKeySequence("Ctrl+0"));
    EXPECT_EQ(pane("zoomPane"), "100%");
    // Five zoom-outs from 100% end at 25%, where Zoom Out is disabled and Zoom In stays enabled.
    for (int i = 0; i < 5; ++i) {
        key(QKeySequence("Ctrl+-"));
    }
    EXPECT_EQ(frame->Canvas()->View().Zoom(), 25);
    EXPECT_FALSE(frame->Action(ID_VIEW_ZOOM_OUT)->isEnabled());
    EXPECT_TRUE(frame->Action(ID_VIEW_ZOOM_IN)->isEnabled());
}

// A zoom stored in the settings is used at start, with no turn, and it survives a New.
TEST_F(MainWindow, StartsAtTheKeptZoomUnturned) {
    profile.WriteProfileInt("Settings", "Zoom", 300);
    StartNew();
    EXPECT_EQ(frame->Canvas()->View().Zoom(), 300);
    EXPECT_EQ(frame->statusBar()->findChild<QLabel*>("zoomPane")->text(), "300%");
    EXPECT_EQ(frame->Canvas()->View().Angle(), 0);
    // New keeps the zoom.
    dialogs.Then(NewSize(80, 60));
    ASSERT_TRUE(frame->OnCmdMsg(ID_FILE_NEW));
    EXPECT_EQ(frame->Canvas()->View().Zoom(), 300);
}

// Ctrl+I imports through the window's file dialog: a picture becomes the frame after the current one.
TEST_F(MainWindow, CtrlIImportsAPictureAsTheNextFrame) {
    StartNew();
    const std::string picture = dir.Path("ink.png");
    // ffmpeg must be on the path: it writes a black PNG as wide as the new animation, 68 pixels.
    ASSERT_EQ(std::system(("ffmpeg -v error -f lavfi -i color=c=black:s=68x48 -frames:v 1 " + picture).c_str()), 0);
    files.ThenImport({picture});
    QTest::keySequence(QApplication::focusWidget(), QKeySequence("Ctrl+I"));
    ASSERT_EQ(app.Doc().FrameCount(), 2);
    EXPECT_EQ(app.Doc().CurFrame(), 1);
    // A pixel of the imported frame is black, like the picture.
    EXPECT_EQ(app.Doc().GetFrame(1).GetPixels()[100], 0);
    EXPECT_EQ(frame->statusBar()->findChild<QLabel*>("framePane")->text(), "Frame 2 of 2");
}
