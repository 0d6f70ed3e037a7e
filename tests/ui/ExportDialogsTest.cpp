// The export's dialogs and the File > Export command driven offscreen: Export Settings, the folder chooser,
// the progress dialog, and a whole export from the main window.
#include "WindowFixture.h"
#include "support/FakeClock.h"
#include "support/ScriptedCompressorChooser.h"
#include "support/ScriptedFolderChooser.h"
#include "support/WhenModal.h"

#include "export/CDChooseFolder.h"
#include "export/CExportProgressDlg.h"
#include "export/CExportSettingsDlg.h"
#include "export/ExportSettingsDialog.h"
#include "export/QtExportProgress.h"
#include "export/QtFolderChooser.h"
#include "shell/CMainFrame.h"
#include "shell/QtDialogRunner.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace {

// Finds a child by object name anywhere under the parent. A missing one is a non-fatal failure
// naming it, and the null is still returned.
template <class T> T* Find(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void TypeInto(QWidget& dialog, const char* edit, const QString& text) {
    QLineEdit* line = Find<QLineEdit>(dialog, edit);
    line->setFocus();
    // Selecting all and deleting, before typing, replaces the text the way a user would. keyClicks
    // then sends per-character events, so validators and length limits apply.
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, text);
}

void Press(QWidget& dialog, const char* button) {
    QWidget* widget = Find<QWidget>(dialog, button);
    // A radio button takes clicks on its circle and its text only, and short texts end before the middle.
    const bool radio = qobject_cast<QRadioButton*>(widget) != nullptr;
    // QPoint() asks QTest for the widget's centre. Only radio buttons are clicked 8 pixels in from
    // the left, at half height.
    QTest::mouseClick(widget, Qt::LeftButton, {}, radio ? QPoint(8, widget->height() / 2) : QPoint());
}

QString Text(QWidget& dialog, const char* edit) {
    return Find<QLineEdit>(dialog, edit)->text();
}

// A scripted compressor answer: only the codec and its display name are set, and the other
// CompressorChoice fields keep their defaults.
CompressorChoice Ffv1() {
    CompressorChoice choice;
    choice.strCodec = "ffv1";
    choice.strName = "FFV1 (lossless)";
    return choice;
}

class ExportSettingsWindow : public ::testing::Test {
protected:
    ExportSettingsWindow() {
        data.m_strSequenceName = "walk";
        // The scripted choosers are wired into the data, so the dialog's Select Output Path and
        // Choose Codec buttons reach them.
        data.m_pFolderChooser = &folders;
        data.m_pCompressorChooser = &compressors;
    }
    // The dialog over the data as it stands now.
    ExportSettingsDialog& Open() {
        // Open replaces any earlier dialog, so data changes made before calling it are what the
        // new dialog shows.
        dialog = std::make_unique<ExportSettingsDialog>(data, prompt);
        dialog->show();
        return *dialog;
    }

    ScriptedPrompt prompt;
    ScriptedFolderChooser folders;
    ScriptedCompressorChooser compressors;
    CExportSettingsDlg data;
    // Declared last, the dialog is destroyed first, before the data, prompt and choosers it was
    // built with.
    std::unique_ptr<ExportSettingsDialog> dialog;
};

} // namespace

// --- Export Settings -------------------------------------------------------------------------------

TEST_F(ExportSettingsWindow, ShowsItsControlsInTemplateOrder) {
    ExportSettingsDialog& d = Open();
    EXPECT_EQ(d.windowTitle(), "Export Settings");
    EXPECT_EQ(Find<QPushButton>(d, "button1028")->text(), "Select Output Path");
    EXPECT_TRUE(Find<QLineEdit>(d, "edit1029")->isReadOnly());
    EXPECT_EQ(Text(d, "edit1029"), "");
    EXPECT_EQ(Text(d, "edit1024"), "walk");
    EXPECT_EQ(Text(d, "edit1025"), "1");
    // Only the horizontal-centre bit of the alignment is checked, so vertical alignment flags do
    // not matter.
    EXPECT_EQ(Find<QLineEdit>(d, "edit1024")->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    const std::pair<const char*, const char*> radios[] = {{"radio1026", "Vetrin Drawing Sequence"},
                                                          {"radio1027", "Grayscale Targa Sequence"},
                                                          {"radio1030", "Truecolor Targa Sequence"},
                                                          {"radio1031", "Microsoft Avi Video"},
                                                          {"radio1048", "PNG Sequence"},
                                                          {"radio1049", "MP4 Video (H.264, AAC sound)"},
                                                          {"radio1050", "WebM Video (VP9, Opus sound)"},
                                                          {"radio1051", "Animated GIF"}};
    for (const auto& [name, text] : radios) {
        EXPECT_EQ(Find<QRadioButton>(d, name)->text(), text);
    }
    // A new data object starts on the first format, radio1026.
    EXPECT_TRUE(Find<QRadioButton>(d, "radio1026")->isChecked());
    EXPECT_EQ(Find<QPushButton>(d, "button1047")->text(), "<< Choose Codec");
    // Choose Codec is disabled until the AVI format is picked.
    EXPECT_FALSE(Find<QPushButton>(d, "button1047")->isEnabled());
    EXPECT_EQ(Find<QPushButton>(d, "ok")->text(), "Export");
    EXPECT_TRUE(Find<QPushButton>(d, "ok")->isDefault());
    EXPECT_EQ(Find<QPushButton>(d, "cancel")->text(), "Cancel");
    QStringList texts;
    for (QLabel* label : d.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (QGroupBox* box : d.findChildren<QGroupBox*>()) {
        texts << box->title();
    }
    // Labels and group-box titles are sorted, so the check asserts the set of captions, not their
    // layout order. Any extra caption fails it.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"Format", "Key Frame Every :", "Sequence",
                                  "Sequence Name :", "Start Frame No :", "Video Quality :"}));
    // The quality spin box starts at 75 and the key-frame spin box at 15.
    EXPECT_EQ(Find<QSpinBox>(d, "spin1052")->value(), 75);
    EXPECT_EQ(Find<QSpinBox>(d, "spin1053")->value(), 15);

    // The focus chain follows the template.
    const QStringList expected{"button1028", "edit1029",  "edit1024",  "edit1025",  "radio1026", "radio1027",
                               "radio1030",  "radio1031", "radio1048", "radio1049", "radio1050", "radio1051",
                               "button1047", "spin1052",  "spin1053",  "ok",        "cancel"};
    QStringList chain;
    QWidget* w = Find<QWidget>(d, "button1028");
    // The focus chain also passes through widgets not in the list and wraps around. Only expected
    // names are collected, each once, and at most 60 steps are taken so a short chain cannot loop
    // forever.
    for (int i = 0; i < 60 && chain.size() < expected.size(); ++i, w = w->nextInFocusChain()) {
        if (expected.contains(w->objectName()) && !chain.contains(w->objectName())) {
            chain << w->objectName();
        }
    }
    EXPECT_EQ(chain, expected);
}

TEST_F(ExportSettingsWindow, ChooseCodecFollowsTheFormatButtons) {
    ExportSettingsDialog& d = Open();
    auto* codec = Find<QPushButton>(d, "button1047");
    auto* quality = Find<QSpinBox>(d, "spin1052");
    auto* keyFrames = Find<QSpinBox>(d, "spin1053");
    // Quality starts disabled because the default format is the first one, which is not MP4 or
    // WebM.
    EXPECT_FALSE(quality->isEnabled());
    // Choose Codec for AVI; quality and key frames for MP4 and WebM.
    const struct {
        const char* radio;
        bool codec;
        bool video;
    } clicks[] = {{"radio1031", true, false},  {"radio1027", false, false}, {"radio1049", false, true},
                  {"radio1031", true, false},  {"radio1050", false, true},  {"radio1051", false, false},
                  {"radio1048", false, false}, {"radio1030", false, false}, {"radio1026", false, false}};
    // The sequence leaves and re-enters AVI, so each enabled state is seen switching both ways.
    for (const auto& c : clicks) {
        Press(d, c.radio);
        EXPECT_EQ(codec->isEnabled(), c.codec) << c.radio;
        EXPECT_EQ(quality->isEnabled(), c.video) << c.radio;
        EXPECT_EQ(keyFrames->isEnabled(), c.video) << c.radio;
    }
    // Choosing a compressor does not change it.
    Press(d, "radio1031");
    // FFV1 is queued as the compressor chooser's next answer, which the button1047 press below
    // takes.
    compressors.ThenChoose(Ffv1());
    Press(d, "button1047");
    EXPECT_TRUE(codec->isEnabled());
    Press(d, "radio1027");
    EXPECT_FALSE(codec->isEnabled());
    // Leaving AVI disables the button but keeps the chosen compressor in the data.
    EXPECT_TRUE(data.m_compVars.bChosen);
}

TEST_F(ExportSettingsWindow, ExportNeedsAFolderFirstAndShowsTheChosenOne) {
    ExportSettingsDialog& d = Open();
    TypeInto(d, "edit1024", "walk2");
    Press(d, "ok");
    EXPECT_TRUE(d.isVisible());
    // With no folder chosen yet, Export is refused with kSelectOutputPath whatever else is filled
    // in.
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{CExportSettingsDlg::kSelectOutputPath});

    folders.Then("/anim/");
    // Two answers are queued: a folder for the first press and a cancel (nullopt) for the second.
    folders.Then(std::nullopt);
    Press(d, "button1028");
    EXPECT_EQ(Text(d, "edit1029"), "/anim/");
    EXPECT_EQ(Text(d, "edit1024"), "walk2"); // the typed values are shown again as they were
    Press(d, "button1028");                  // cancelled: the folder stays
    EXPECT_EQ(Text(d, "edit1029"), "/anim/");
    // The chooser was asked twice, once per press.
    EXPECT_EQ(folders.Shown(), 2);

    // The old message is cleared so the next check sees only what the following OK adds.
    prompt.Clear();
    Press(d, "ok");
    EXPECT_TRUE(d.isVisible());
    // "walk2" is refused for the default format with kOnlyLetters. The same name passes below once
    // AVI is chosen.
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{CExportSettingsDlg::kOnlyLetters});

    // The same name is fine for AVI once a compressor is chosen.
    Press(d, "radio1031");
    compressors.ThenChoose(Ffv1());
    Press(d, "button1047");
    // 0 is the lowest start frame accepted, as the range 0 to 9999 in a later test shows.
    TypeInto(d, "edit1025", "0");
    Press(d, "ok");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), IDOK);
    EXPECT_TRUE(data.m_bPathChosen);
    EXPECT_EQ(data.m_strOutputPath, "/anim/");
    EXPECT_EQ(data.m_strSequenceName, "walk2");
    EXPECT_EQ(data.m_nStartFrame, 0);
    EXPECT_EQ(data.m_nFormat, int(ExportFormat::AviVideo));
    EXPECT_EQ(data.m_compVars.strCodec, "ffv1");
}

TEST_F(ExportSettingsWindow, Mp4TakesItsQualityKeyFramesAndAPlainName) {
    data.m_bPathChosen = true;
    data.m_strOutputPath = "/anim/";
    // A stored quality of 40 must appear in the spin box instead of the default 75.
    data.m_nVideoQuality = 40;
    ExportSettingsDialog& d = Open();
    EXPECT_EQ(Find<QSpinBox>(d, "spin1052")->value(), 40);
    Press(d, "radio1049");
    // For MP4 a space in the name is refused with kNameCharacters, while the underscore in
    // "take_2" is accepted.
    TypeInto(d, "edit1024", "take 2");
    Press(d, "ok");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{CExportSettingsDlg::kNameCharacters});
    TypeInto(d, "edit1024", "take_2");
    // The spin boxes are set directly. Only their values on OK matter here.
    Find<QSpinBox>(d, "spin1052")->setValue(90);
    Find<QSpinBox>(d, "spin1053")->setValue(5);
    Press(d, "ok");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(data.m_nFormat, int(ExportFormat::Mp4Video));
    EXPECT_EQ(data.m_strSequenceName, "take_2");
    EXPECT_EQ(data.m_nVideoQuality, 90);
    EXPECT_EQ(data.m_nKeyFrameEvery, 5);
}

TEST_F(ExportSettingsWindow, FieldChecksRefocusTheEdit) {
    data.m_bPathChosen = true;
    data.m_strOutputPath = "/anim/";
    ExportSettingsDialog& d = Open();
    const struct {
        const char* start;
        const char* edit;
        std::string message;
    } cases[] = {
        {"10000", "edit1025", "Please enter an integer between 0 and 9999."},
        {"", "edit1025", "Please enter an integer."},
    };
    for (const auto& c : cases) {
        prompt.Clear();
        // "10000" is one past the 9999 limit. An empty edit gets the plain integer message.
        TypeInto(d, "edit1025", c.start);
        Press(d, "ok");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(prompt.Shown(), std::vector<std::string>{c.message});
        auto* edit = Find<QLineEdit>(d, c.edit);
        EXPECT_EQ(d.focusWidget(), edit);
        EXPECT_EQ(edit->selectedText(), edit->text());
    }
    // Only digits can be typed into the start number.
    TypeInto(d, "edit1025", "1a2-");
    EXPECT_EQ(Text(d, "edit1025"), "12");
}

TEST_F(ExportSettingsWindow, ALongProposedNameIsShownWholeAndRefusedUntilShortened) {
    const std::string proposal = "averyveryverylongscenename"; // 26 characters
    data.m_strSequenceName = proposal;
    data.m_bPathChosen = true;
    ExportSettingsDialog& d = Open();
    // The proposed name keeps all 26 characters when shown, though only 25 may be exported.
    EXPECT_EQ(Text(d, "edit1024").toStdString(), proposal);
    Press(d, "ok");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{"Please enter no more than 25 characters."});
    auto* name = Find<QLineEdit>(d, "edit1024");
    EXPECT_EQ(d.focusWidget(), name);

    // Typing cannot make it longer; deleting one character makes it fit, and then it is full.
    name->setCursorPosition(int(proposal.size()));
    QTest::keyClicks(name, "x");
    EXPECT_EQ(name->text().size(), 26);
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClicks(name, "xy");
    EXPECT_EQ(name->text().toStdString(), proposal.substr(0, 25));
    prompt.Clear();
    Press(d, "ok");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(data.m_strSequenceName, proposal.substr(0, 25));
}

TEST_F(ExportSettingsWindow, CancellingTheCompressorChooserLeavesNone) {
    data.m_bPathChosen = true;
    ExportSettingsDialog& d = Open();
    Press(d, "radio1031");
    // Two answers are queued: the first press chooses FFV1 and the second press cancels. The
    // cancel clears the choice and shows kMustChooseCompressor.
    compressors.ThenChoose(Ffv1());
    compressors.ThenCancel();
    Press(d, "button1047");
    Press(d, "button1047");
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{CExportSettingsDlg::kMustChooseCompressor});
    prompt.Clear();
    Press(d, "ok");
    EXPECT_TRUE(d.isVisible());
    // With no compressor left, Export is refused for AVI with kChooseCompressor.
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{CExportSettingsDlg::kChooseCompressor});

    Press(d, "cancel");
    EXPECT_EQ(d.result(), IDCANCEL);
}

TEST(ExportSettingsRunner, TheDialogRunnerShowsExportSettingsByItsNumber) {
    ScriptedPrompt prompt;
    QtDialogRunner runner(prompt, nullptr);
    CExportSettingsDlg data;
    ScriptedFolderChooser folders;
    // Only one folder answer is queued, and the script's press on button1028 takes it. The
    // grayscale Targa format needs no compressor chooser.
    folders.Then("/anim/");
    data.m_pFolderChooser = &folders;
    const WhenModal script([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Export Settings");
        Press(dialog, "button1028");
        TypeInto(dialog, "edit1024", "walk");
        Press(dialog, "radio1027");
        Press(dialog, "ok");
    });
    // The runner picks the Export Settings dialog from the data's id and returns IDOK once the
    // script's Export press passes every check.
    EXPECT_EQ(runner.DoModal(data), IDOK);
    EXPECT_EQ(data.m_strOutputPath, "/anim/");
    EXPECT_EQ(data.m_nFormat, int(ExportFormat::GrayTarga));
    EXPECT_TRUE(prompt.Shown().empty());
}

// --- Folder chooser --------------------------------------------------------------------------------

TEST(ChooseFolder, IsADirectoryDialogConfirmedWithSetThatReturnsTheFolderWithASlash) {
    TempDir dir;
    std::filesystem::create_directory(dir.Path("anim"));
    // A fresh subfolder and the root are both tried: ".../anim" comes back as ".../anim/", while
    // "/" already ends in a slash and stays "/".
    for (const std::string& folder : {dir.Path("anim"), std::string("/")}) {
        CDChooseFolder chooser;
        EXPECT_EQ(chooser.windowTitle(), "Choose Folder");
        EXPECT_EQ(chooser.fileMode(), QFileDialog::Directory);
        chooser.setDirectory(QString::fromStdString(folder));
        chooser.show();
        QPushButton* set = nullptr;
        // The accept button is found by its "Set" text among the button box's buttons.
        for (QAbstractButton* button : Find<QDialogButtonBox>(chooser, "buttonBox")->buttons()) {
            if (button->text() == "Set") {
                set = qobject_cast<QPushButton*>(button);
            }
        }
        // ASSERT stops the test here, since clicking a null button cannot go on.
        ASSERT_NE(set, nullptr);
        QTest::mouseClick(set, Qt::LeftButton);
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
        EXPECT_EQ(chooser.GetFolder(), folder == "/" ? "/" : folder + "/");
    }
}

TEST(ChooseFolder, TheQtChooserAnswersNothingOnCancel) {
    TempDir dir;
    QtFolderChooser chooser;
    {
        // The braces end the first WhenModal before the cancelling one is made, so each
        // ChooseFolder call meets one script.
        const WhenModal script([&](QDialog& dialog) {
            static_cast<QFileDialog&>(dialog).setDirectory(QString::fromStdString(dir.Path()));
            // accept is invoked by name as a slot, which confirms the directory just set.
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        // The chosen directory comes back with a trailing slash.
        EXPECT_EQ(chooser.ChooseFolder(), dir.Path() + "/");
    }
    const WhenModal cancel([](QDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(chooser.ChooseFolder(), std::nullopt);
}

// --- Progress --------------------------------------------------------------------------------------

TEST(ExportProgress, CancelEscapeAndTheCloseBoxAskToStopButOnlyTheExportCloses) {
    const std::function<void(CExportProgressDlg&)> asks[] = {
        [](CExportProgressDlg& d) { Press(d, "cancel"); },
        [](CExportProgressDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](CExportProgressDlg& d) { d.close(); },
    };
    // Each way of asking leaves its dialog in the stopping state, so each gets a new dialog.
    for (std::size_t k = 0; k < std::size(asks); ++k) {
        CExportProgressDlg dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Progress...");
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        auto* bar = Find<QProgressBar>(dialog, "progress1031");
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_TRUE(Find<QLineEdit>(dialog, "edit1032")->isReadOnly());
        auto* cancel = Find<QPushButton>(dialog, "cancel");
        EXPECT_EQ(cancel->text(), "Cancel");
        // Cancel is the only push button, so Enter has no other default button to press.
        EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 1);

        dialog.SetProgress("Exporting frame 2 of 3", 33);
        EXPECT_EQ(Text(dialog, "edit1032"), "Exporting frame 2 of 3");
        EXPECT_EQ(bar->value(), 33);
        // Enter stops nothing, even with the button focused.
        cancel->setFocus();
        // Return is sent both to the dialog and to the focused Cancel button, and neither may
        // request a stop.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QTest::keyClick(cancel, Qt::Key_Return);
        EXPECT_FALSE(dialog.CancelRequested()) << k;

        // Asking to stop sets CancelRequested and disables Cancel, while the dialog stays visible
        // until the export itself closes it.
        asks[k](dialog);
        EXPECT_TRUE(dialog.CancelRequested()) << k;
        EXPECT_TRUE(dialog.isVisible()) << k;
        EXPECT_FALSE(cancel->isEnabled()) << k;
    }
}

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Returning false lets every event, paints included, reach the widget as usual.
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

TEST(ExportProgress, RepaintsAtMostEveryIntervalAndSeesCancelWithinOne) {
    // The clock wraps within the first interval.
    FakeClock clock(0xFFFFFFF0u, 0);
    // The fake clock replaces real time, so the kRefreshMs interval is stepped exactly with
    // Advance.
    CExportProgressDlg dialog(nullptr, &clock);
    dialog.show();
    // Waiting for exposure and flushing pending events keeps the dialog's first paints out of the
    // count started just below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();
    PaintCounter paints(dialog);
    auto* bar = Find<QProgressBar>(dialog, "progress1031");
    const auto frame = [&](int n) {
        // The percent uses integer division: frame 1 gives 0, and frame 202 gives 201 * 100 / 499
        // = 20100 / 499 = 40, as checked below.
        dialog.SetProgress(QString("Exporting frame %1 of 499").arg(n), (n - 1) * 100 / 499);
    };

    frame(1);
    const int painted = paints.count;
    EXPECT_GE(painted, 1) << "the first frame is painted at once";
    // The user's click waits in the queue while a burst of quick frames is written within one interval.
    QMetaObject::invokeMethod(Find<QPushButton>(dialog, "cancel"), "click", Qt::QueuedConnection);
    for (int n = 2; n <= 200; ++n) {
        frame(n);
    }
    // Measured across the wrap, the time since frame 1's repaint is still one short of kRefreshMs,
    // so nothing is repainted.
    clock.Advance(CExportProgressDlg::kRefreshMs - 1);
    frame(201);
    EXPECT_EQ(paints.count, painted);
    EXPECT_FALSE(dialog.CancelRequested());
    // The edit still shows frame 1, because its text is only updated together with the bar's
    // repaint.
    EXPECT_EQ(Text(dialog, "edit1032"), "Exporting frame 1 of 499") << "the text moves with the bar";

    // Exactly one interval has now passed, so the next frame repaints and also processes the
    // waiting click.
    clock.Advance(1);
    frame(202);
    EXPECT_GT(paints.count, painted);
    EXPECT_TRUE(dialog.CancelRequested()) << "the click is seen one interval after the last repaint";
    EXPECT_EQ(Text(dialog, "edit1032"), "Exporting frame 202 of 499");
    EXPECT_EQ(bar->value(), 40);
    // Frames slower than the interval are each painted.
    for (int n = 203; n <= 205; ++n) {
        const int before = paints.count;
        // Each frame here comes a full interval after the last, so every one of them repaints.
        clock.Advance(CExportProgressDlg::kRefreshMs);
        frame(n);
        EXPECT_GT(paints.count, before) << n;
    }
}

// --- From the main window --------------------------------------------------------------------------

namespace {

// Passes everything on to the window's progress display and notes whether the main window took input.
class WatchedProgress : public CExportProgress {
public:
    WatchedProgress(QtExportProgress& real, QWidget& window) : m_real(real), m_window(window) {}
    void Show() override { m_real.Show(); }
    void SetProgress(const std::string& text, int percent) override {
        m_real.SetProgress(text, percent);
        // Dialog() may be null, so visibility counts as shown only for an existing, visible
        // dialog.
        CExportProgressDlg* dialog = m_real.Dialog();
        // Each entry is the frame's text followed by " enabled" or " disabled" for the main
        // window, then " shown" or " hidden" for the progress dialog.
        seen.push_back(text + (m_window.isEnabled() ? " enabled" : " disabled") +
                       (dialog != nullptr && dialog->isVisible() ? " shown" : " hidden"));
        if (onFrame) {
            // seen.size() is taken after the push, so the first frame passes 1. An empty onFrame
            // is skipped.
            onFrame(int(seen.size()));
        }
    }
    void Close() override { m_real.Close(); }
    bool CancelRequested() const override { return m_real.CancelRequested(); }
    std::vector<std::string> seen;
    // Runs after each frame's progress is shown, with the frame's number (1 for the first).
    std::function<void(int)> onFrame;

private:
    QtExportProgress& m_real;
    QWidget& m_window;
};

} // namespace

using ExportFromTheMainWindow = WindowFixture;

TEST_F(ExportFromTheMainWindow, FileExportWritesEveryFrameWhileTheWindowIsDisabled) {
    ASSERT_NO_FATAL_FAILURE(StartWithNewAnimation());
    COrvaneDoc& doc = app.Doc();
    // A second frame is added, so the export writes two files.
    ASSERT_TRUE(frame->OnCmdMsg(ID_FRAME_ADD));
    // Frame index 1 is filled with 17, which must turn up as the first pixel of the second file.
    DocFields(doc).m_frames[1].Fill(17);

    QtExportProgress real(frame);
    WatchedProgress progress(real, *frame);
    TempDir out;
    ScriptedFolderChooser folders;
    // The scripted folder ends in a slash, like the answers of the real chooser.
    folders.Then(out.Path() + "/");
    ScriptedCompressorChooser compressors;
    // The document is given the watched progress and the scripted choosers. They are reset at the
    // end so it keeps no pointers to these locals.
    doc.SetExportServices(&progress, &folders, &compressors);
    // The Export Settings step is answered on its data without showing a dialog: the callback
    // picks the folder, a name and the grayscale Targa format.
    dialogs.Then<CExportSettingsDlg>([](CExportSettingsDlg& dlg) {
        EXPECT_EQ(dlg.m_strSequenceName, "Untitled");
        EXPECT_TRUE(dlg.ChooseOutputPath());
        dlg.m_strSequenceName = "take";
        dlg.m_nFormat = int(ExportFormat::GrayTarga);
    });
    QAction* item = frame->Action(ID_FILE_EXPORT);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->statusTip(), "Exports the animation to Vetrin Paint System");
    EXPECT_TRUE(item->isEnabled());
    item->trigger();

    // Both frames were reported while the main window was disabled and the progress dialog was
    // visible.
    EXPECT_EQ(progress.seen, (std::vector<std::string>{"Exporting frame 1 of 2 disabled shown",
                                                       "Exporting frame 2 of 2 disabled shown"}));
    EXPECT_TRUE(frame->isEnabled());
    // After the export the window takes input again and the progress dialog is gone.
    EXPECT_EQ(real.Dialog(), nullptr);
    // Files are named after the sequence, a four-digit number counted from 1, and ".tga".
    EXPECT_EQ(out.List(), (std::vector<std::string>{"take0001.tga", "take0002.tga"}));
    const auto second = ReadBytes(out.Path("take0002.tga"));
    // The size is an 18-byte header plus one byte per pixel, so offset 18 is the first pixel.
    ASSERT_EQ(second.size(), 18u + 68u * 48u);
    EXPECT_EQ(second[18], 17);
    EXPECT_TRUE(prompt.Shown().empty());
    doc.SetExportServices(nullptr, nullptr, nullptr);
}

TEST_F(ExportFromTheMainWindow, TheProgressDialogsCancelStopsTheExportAfterTheFrameBeingWritten) {
    ASSERT_NO_FATAL_FAILURE(StartWithNewAnimation());
    COrvaneDoc& doc = app.Doc();
    // Three added frames make four in all, matching the "of 4 frames" message.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(frame->OnCmdMsg(ID_FRAME_ADD));
    }
    // The user's way of asking, done while the given frame is under way.
    const struct {
        const char* way;
        int frame;
        std::function<void(CExportProgressDlg&)> ask;
    } cases[] = {
        {"button", 2, [](CExportProgressDlg& d) { Press(d, "cancel"); }},
        {"escape", 1, [](CExportProgressDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", 3, [](CExportProgressDlg& d) { d.close(); }},
    };
    for (const auto& c : cases) {
        QtExportProgress real(frame);
        WatchedProgress progress(real, *frame);
        // The stop is asked right after frame c.frame is reported, while the export is still
        // running inside trigger().
        progress.onFrame = [&](int shown) {
            if (shown == c.frame) {
                // An ASSERT inside the lambda only returns from the lambda, not from the test.
                ASSERT_TRUE(real.Dialog()->isEnabled()); // though the window under it is not
                c.ask(*real.Dialog());
            }
        };
        TempDir out;
        ScriptedFolderChooser folders;
        folders.Then(out.Path() + "/");
        // Targa needs no compressor, so no compressor chooser is given.
        doc.SetExportServices(&progress, &folders, nullptr);
        dialogs.Then<CExportSettingsDlg>([](CExportSettingsDlg& dlg) {
            EXPECT_TRUE(dlg.ChooseOutputPath());
            dlg.m_strSequenceName = "take";
            dlg.m_nFormat = int(ExportFormat::GrayTarga);
        });
        // The previous case's cancel message is cleared first.
        prompt.Clear();
        frame->Action(ID_FILE_EXPORT)->trigger();

        // No frame is reported after the stop, and exactly the frames up to and including the one
        // under way were written.
        EXPECT_EQ(progress.seen.size(), std::size_t(c.frame)) << c.way;
        EXPECT_EQ(prompt.Shown(), std::vector<std::string>{"Export cancelled after " +
                                                           std::to_string(c.frame) + " of 4 frames."})
            << c.way;
        std::vector<std::string> files;
        for (int i = 1; i <= c.frame; ++i) {
            // Names are built with three zeros, which fits the frame numbers 1 to 3 used here.
            files.push_back("take000" + std::to_string(i) + ".tga");
        }
        EXPECT_EQ(out.List(), files) << c.way;
        EXPECT_TRUE(frame->isEnabled());
        EXPECT_EQ(real.Dialog(), nullptr);
        doc.SetExportServices(nullptr, nullptr, nullptr);
    }
}

TEST_F(ExportFromTheMainWindow, TheNextExportSettingsDialogShowsTheKeptFolderFormatAndCompressor) {
    ASSERT_NO_FATAL_FAILURE(StartWithNewAnimation());
    COrvaneDoc& doc = app.Doc();
    QtExportProgress progress(frame);
    TempDir out;
    ScriptedFolderChooser folders;
    folders.Then(out.Path() + "/");
    ScriptedCompressorChooser compressors;
    CompressorChoice chosen = Ffv1();
    // Values other than the defaults make it visible whether the kept compressor is offered again
    // whole.
    chosen.lQ = 5000;
    chosen.lKey = 3;
    compressors.ThenChoose(chosen);
    // The profile is also passed, and the choices of one export are kept there for the next.
    doc.SetExportServices(&progress, &folders, &compressors, &profile);

    // The first export: the user makes the choices in the dialog.
    dialogs.Then([this](CDialogData& data) {
        ExportSettingsDialog d(dynamic_cast<CExportSettingsDlg&>(data), prompt, frame);
        d.show();
        EXPECT_EQ(Text(d, "edit1029"), "");
        EXPECT_TRUE(Find<QRadioButton>(d, "radio1026")->isChecked());
        // The presses take the queued folder, switch to AVI and take the queued FFV1 answer, in
        // that order.
        Press(d, "button1028");
        Press(d, "radio1031");
        Press(d, "button1047");
        Press(d, "ok");
        return d.result();
    });
    frame->Action(ID_FILE_EXPORT)->trigger();
    // The AVI export writes a single file named after the default sequence name.
    ASSERT_EQ(out.List(), std::vector<std::string>{"Untitled.avi"});

    // The next one opens with them.
    dialogs.Then([&](CDialogData& data) {
        ExportSettingsDialog d(dynamic_cast<CExportSettingsDlg&>(data), prompt, frame);
        d.show();
        EXPECT_EQ(Text(d, "edit1029").toStdString(), out.Path() + "/");
        EXPECT_TRUE(Find<QRadioButton>(d, "radio1031")->isChecked());
        EXPECT_TRUE(Find<QPushButton>(d, "button1047")->isEnabled());
        Press(d, "button1047"); // the chooser starts from the kept compressor
        Press(d, "cancel");
        return d.result();
    });
    frame->Action(ID_FILE_EXPORT)->trigger();
    // offered records what the compressor chooser was handed on each call. The first call had
    // nothing chosen, and the second carries FFV1 with lQ 5000 and lKey 3.
    ASSERT_EQ(compressors.offered.size(), 2u);
    EXPECT_FALSE(compressors.offered[0].bChosen);
    EXPECT_TRUE(compressors.offered[1].bChosen);
    EXPECT_EQ(compressors.offered[1].strCodec, "ffv1");
    EXPECT_EQ(compressors.offered[1].lQ, 5000);
    EXPECT_EQ(compressors.offered[1].lKey, 3);
    doc.SetExportServices(nullptr, nullptr, nullptr);
}
