// The editor's modal dialogs driven offscreen with real input: texts typed into edits, buttons clicked.
#include "support/ScriptedPrompt.h"
#include "support/WhenModal.h"
#include "canvas/BrushSettingsDialog.h"
#include "canvas/CBrushSettingsDlg.h"
#include "doc/CFrameSettingsDlg.h"
#include "doc/CNewAnimationDlg.h"
#include "doc/FrameSettingsDialog.h"
#include "doc/NewAnimationDialog.h"
#include "shell/AboutDialog.h"
#include "shell/AboutDlgData.h"
#include "shell/CDisclaimerDlg.h"
#include "shell/CStartDlg.h"
#include "shell/QtDialogRunner.h"
#include "shell/StartDlgData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The resources live in a static library, so a program that wants them registers them itself.
static void LoadResources() {
    Q_INIT_RESOURCE(tamblin);
}

namespace {

// Expected messages shared by several rows: kEnterInteger is shown for text or an empty edit,
// while the range messages are written out per row because their bounds differ from dialog to
// dialog.
const std::string kEnterInteger = "Please enter an integer.";
// kEnterPositive is the frame-rate edit's message, and it is shown both for a negative number and
// for text.
const std::string kEnterPositive = "Please enter a positive integer.";

// Looks a child up by object name anywhere under the dialog. A missing child is reported as a
// non-fatal failure carrying its name. Callers use the result directly, so that name is what
// points to a renamed control.
template <class T> T* Child(QWidget& dialog, const char* name) {
    T* child = dialog.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Replaces an edit's text as a user would: select everything, then type.
void Type(QWidget& dialog, const char* edit, const QString& text) {
    QLineEdit* line = Child<QLineEdit>(dialog, edit);
    // The edit is focused first so the key events go to it as they would from a user.
    line->setFocus();
    line->selectAll();
    // Delete removes the selection. On an already empty edit it changes nothing, so typing always
    // starts from an empty text.
    QTest::keyClick(line, Qt::Key_Delete);
    // keyClicks sends one key event per character, so any validator or length limit on the edit
    // applies, which setText would bypass.
    QTest::keyClicks(line, text);
}

void Click(QWidget& dialog, const char* button) {
    // Without a position, QTest clicks the widget's centre. The type is QWidget, so buttons, check
    // boxes and radios all go through here.
    QTest::mouseClick(Child<QWidget>(dialog, button), Qt::LeftButton);
}

// The dialog is shown and still waiting for the user.
bool StillOpen(const QDialog& dialog) {
    // accept() and reject() hide the dialog. A refused OK leaves it visible, so this separates
    // "message shown, try again" from "closed with a result".
    return dialog.isVisible();
}

// A refused edit keeps the focus with its whole text selected, ready to be typed over.
void ExpectRefocused(QWidget& dialog, const char* edit) {
    QLineEdit* line = Child<QLineEdit>(dialog, edit);
    // QWidget::focusWidget answers for this dialog alone, so the check does not depend on which
    // window the application thinks is active.
    EXPECT_EQ(dialog.focusWidget(), line) << edit;
    // On an empty edit, both sides are empty and this check passes trivially. Callers that need a
    // real selection check the text separately.
    EXPECT_EQ(line->selectedText(), line->text()) << edit;
}

// --- New Animation ---------------------------------------------------------------------------------

class DialogNewAnimation : public ::testing::Test {
protected:
    ScriptedPrompt prompt;
    CNewAnimationDlg data;
    // Members are initialised in declaration order, so prompt and data exist before the dialog is
    // built from them.
    NewAnimationDialog dialog{data, prompt};

    // Showing the dialog in SetUp means every test starts from a visible dialog, which StillOpen
    // and the focus checks rely on.
    void SetUp() override { dialog.show(); }
};

// Both dialogs open on their first field that takes typing, its text selected to be typed over.
TEST(DialogFocus, OpensOnTheFirstFieldThatTakesTyping) {
    ScriptedPrompt prompt;
    CNewAnimationDlg size;
    NewAnimationDialog newAnimation(size, prompt);
    CFrameSettingsDlg settings;
    settings.m_nRateChoice = CFrameSettingsDlg::kPal;
    FrameSettingsDialog frameSettings(settings, prompt);
    const struct {
        QDialog* dialog;
        const char* edit;
    } cases[] = {{&newAnimation, "edit1000"}, {&frameSettings, "edit1041"}};
    for (const auto& c : cases) {
        c.dialog->show();
        // Keyboard focus only goes to widgets in an active window, so the dialog is activated and
        // awaited before the focus is checked.
        QApplication::setActiveWindow(c.dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.dialog));
        ExpectRefocused(*c.dialog, c.edit);
        // A non-empty starting text makes the select-all check meaningful, since an empty edit
        // trivially has its whole text selected.
        EXPECT_FALSE(Child<QLineEdit>(*c.dialog, c.edit)->text().isEmpty());
        // Typing replaces the whole text.
        QTest::keyClicks(QApplication::focusWidget(), "12");
        // Exactly "12" shows the old text was replaced. For the New Animation default of 250,
        // appending would have given "25012".
        EXPECT_EQ(Child<QLineEdit>(*c.dialog, c.edit)->text(), "12");
        // Rejecting hides this dialog so the next case's dialog can become the active window.
        c.dialog->reject();
    }
}

TEST_F(DialogNewAnimation, OpensWithTheDataAndStoresBothSizesOnOk) {
    EXPECT_EQ(dialog.windowTitle(), "New Animation");
    // CNewAnimationDlg starts at 250 by 250. The refused rows below rely on those values staying
    // put.
    EXPECT_EQ(Child<QLineEdit>(dialog, "edit1000")->text(), "250");
    EXPECT_EQ(Child<QLineEdit>(dialog, "edit1001")->text(), "250");
    EXPECT_TRUE(Child<QPushButton>(dialog, "ok")->isDefault());

    // 10000 is the upper bound of the accepted range, so it must pass.
    Type(dialog, "edit1000", "10000");
    // The padded text " 1 " is stored as 1, so surrounding spaces do not make the size refused.
    Type(dialog, "edit1001", " 1 ");
    Click(dialog, "ok");

    EXPECT_FALSE(StillOpen(dialog));
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(data.m_nXDim, 10000);
    EXPECT_EQ(data.m_nYDim, 1);
    // A valid size closes the dialog without a single message through the prompt.
    EXPECT_TRUE(prompt.Shown().empty());
}

// One refused pair of sizes. failingEdit names the edit that must get the focus back, and message
// is the only text the prompt may show.
struct RefusedSize {
    const char* name;
    const char* x;
    const char* y;
    const char* failingEdit;
    std::string message;
};

// Inheriting the fixture gives each row its own freshly shown dialog and empty prompt.
class DialogNewAnimationRefused : public DialogNewAnimation,
                                  public ::testing::WithParamInterface<RefusedSize> {};

TEST_P(DialogNewAnimationRefused, KeepsTheDialogOpenOnTheFirstBadEdit) {
    const RefusedSize& row = GetParam();
    Type(dialog, "edit1000", row.x);
    Type(dialog, "edit1001", row.y);
    Click(dialog, "ok");

    EXPECT_TRUE(StillOpen(dialog));
    // Checking stops at the first bad edit. In XTextBeforeBadY both edits are bad ("abc" and "0"),
    // yet only the X edit's kEnterInteger message appears.
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{row.message});
    ExpectRefocused(dialog, row.failingEdit);
    // Nothing is written back on a refusal: both sizes keep the 250 the data started with.
    EXPECT_EQ(data.m_nXDim, 250);
    EXPECT_EQ(data.m_nYDim, 250);
}

// The last argument names each instantiation after row.name, so a failure reads as
// Rows/DialogNewAnimationRefused.XZero. With the range 1 to 10000, 0 and 10001 are just outside
// it.
INSTANTIATE_TEST_SUITE_P(
    Rows, DialogNewAnimationRefused,
    ::testing::Values(
        RefusedSize{"XZero", "0", "300", "edit1000", "Please enter an integer between 1 and 10000."},
        RefusedSize{"X10001", "10001", "300", "edit1000", "Please enter an integer between 1 and 10000."},
        RefusedSize{"YZero", "300", "0", "edit1001", "Please enter an integer between 1 and 10000."},
        RefusedSize{"Y10001", "300", "10001", "edit1001", "Please enter an integer between 1 and 10000."},
        RefusedSize{"XTextBeforeBadY", "abc", "0", "edit1000", kEnterInteger},
        RefusedSize{"YText", "300", "abc", "edit1001", kEnterInteger},
        RefusedSize{"YEmpty", "300", "", "edit1001", kEnterInteger}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogNewAnimation, PresetEndsAtOnceWithoutReadingTheEdits) {
    // Both edits are left invalid on purpose: a preset must close the dialog without validating
    // them.
    Type(dialog, "edit1000", "abc");
    Type(dialog, "edit1001", "0");
    Click(dialog, "button1004");

    EXPECT_FALSE(StillOpen(dialog));
    // A preset ends with its own result, not IDOK, and overwrites both sizes with its fixed values
    // (here 1024 by 768).
    EXPECT_EQ(dialog.result(), CNewAnimationDlg::kPresetResult);
    EXPECT_EQ(data.m_nXDim, 1024);
    EXPECT_EQ(data.m_nYDim, 768);
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(DialogNewAnimation, EveryPresetButtonShowsAndSetsItsSize) {
    // kPresets drives both the button lookup and the expectations, so each preset needs a button
    // named "button" followed by its id.
    for (const CNewAnimationDlg::Preset& preset : CNewAnimationDlg::kPresets) {
        // A fresh data object and dialog are made per preset, because each preset click closes its
        // dialog.
        CNewAnimationDlg presetData;
        NewAnimationDialog presetDialog(presetData, prompt);
        presetDialog.show();
        const std::string name = "button" + std::to_string(preset.id);
        auto* button = Child<QPushButton>(presetDialog, name.c_str());
        // The label is width "x" height, e.g. "1024x768".
        EXPECT_EQ(button->text(), QString("%1x%2").arg(preset.width).arg(preset.height));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(presetDialog.result(), 0) << name;
        EXPECT_EQ(presetData.m_nXDim, preset.width) << name;
        EXPECT_EQ(presetData.m_nYDim, preset.height) << name;
    }
}

TEST_F(DialogNewAnimation, CancelKeepsTheData) {
    Type(dialog, "edit1000", "640");
    Click(dialog, "cancel");

    EXPECT_FALSE(StillOpen(dialog));
    EXPECT_EQ(dialog.result(), IDCANCEL);
    // The typed 640 is discarded on Cancel, and m_nXDim keeps its 250.
    EXPECT_EQ(data.m_nXDim, 250);
}

// --- Frame Settings --------------------------------------------------------------------------------

class DialogFrameSettings : public ::testing::Test {
protected:
    ScriptedPrompt prompt;
    // There is no SetUp here: each test fills the data first and then builds its own dialog from
    // it.
    CFrameSettingsDlg data;
};

TEST_F(DialogFrameSettings, OpensShowingTheChoiceRateAndFlag) {
    data.m_nRateChoice = CFrameSettingsDlg::kCustom;
    data.m_nCustomRate = 30;
    // m_bShowEvery is an int flag: 1 checks the box, and clicking it off makes OK store 0.
    data.m_bShowEvery = 1;
    FrameSettingsDialog dialog(data, prompt);
    dialog.show();

    EXPECT_EQ(dialog.windowTitle(), "Frame Settings");
    EXPECT_EQ(Child<QRadioButton>(dialog, "radio1038")->text(), "25-PAL");
    EXPECT_EQ(Child<QRadioButton>(dialog, "radio1039")->text(), "30-NTSC");
    EXPECT_EQ(Child<QRadioButton>(dialog, "radio1040")->text(), "Custom:");
    EXPECT_FALSE(Child<QRadioButton>(dialog, "radio1038")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(dialog, "radio1040")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(dialog, "edit1041")->text(), "30");
    EXPECT_EQ(Child<QCheckBox>(dialog, "check1036")->text(), "Show Every Frame");
    EXPECT_TRUE(Child<QCheckBox>(dialog, "check1036")->isChecked());
    EXPECT_TRUE(Child<QPushButton>(dialog, "ok")->isDefault());

    Click(dialog, "check1036");
    Click(dialog, "ok");
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(data.m_nRateChoice, CFrameSettingsDlg::kCustom);
    // The custom rate is compared as an unsigned value, like RateCase::rate below.
    EXPECT_EQ(data.m_nCustomRate, 30u);
    EXPECT_EQ(data.m_bShowEvery, 0);
}

TEST_F(DialogFrameSettings, NoButtonCheckedGivesNoChoice) {
    // 7 lies within 1 to 100, so the custom-rate edit passes and OK can close with no rate button
    // checked.
    data.m_nCustomRate = 7;
    FrameSettingsDialog dialog(data, prompt);
    dialog.show();
    for (const char* radio : {"radio1038", "radio1039", "radio1040"}) {
        EXPECT_FALSE(Child<QRadioButton>(dialog, radio)->isChecked()) << radio;
    }
    Click(dialog, "ok");
    EXPECT_EQ(dialog.result(), IDOK);
    // With no radio checked, OK stores -1 as the choice.
    EXPECT_EQ(data.m_nRateChoice, -1);
}

struct RateCase {
    const char* name;
    const char* radio;
    const char* text;
    // choice and rate are only checked for accepted rows.
    std::string message; // empty: accepted
    int choice;
    unsigned rate;
};

class DialogFrameSettingsRate : public DialogFrameSettings, public ::testing::WithParamInterface<RateCase> {};

TEST_P(DialogFrameSettingsRate, ChecksTheCustomEditWhateverRateIsChosen) {
    const RateCase& row = GetParam();
    data.m_nRateChoice = CFrameSettingsDlg::kCustom;
    // Starting from Custom at 25 lets refused rows prove that neither field changed.
    data.m_nCustomRate = 25;
    FrameSettingsDialog dialog(data, prompt);
    dialog.show();

    // The radio is clicked before typing, so each row also shows the edit is validated whatever
    // rate is chosen.
    Click(dialog, row.radio);
    Type(dialog, "edit1041", row.text);
    Click(dialog, "ok");

    if (row.message.empty()) {
        EXPECT_TRUE(prompt.Shown().empty());
        EXPECT_EQ(dialog.result(), IDOK);
        // Accepted rows show the choice index follows the radio (0 PAL, 1 NTSC, 2 Custom) and the
        // typed rate is stored even when it is not the custom choice, e.g. NtscWithTwelve stores
        // 12.
        EXPECT_EQ(data.m_nRateChoice, row.choice);
        EXPECT_EQ(data.m_nCustomRate, row.rate);
    } else {
        EXPECT_EQ(prompt.Shown(), std::vector<std::string>{row.message});
        EXPECT_TRUE(StillOpen(dialog));
        ExpectRefocused(dialog, "edit1041");
        EXPECT_EQ(data.m_nRateChoice, CFrameSettingsDlg::kCustom);
        EXPECT_EQ(data.m_nCustomRate, 25u);
    }
}

// Numbers outside 1 to 100 get this message, while "-5" and "abc" get kEnterPositive instead.
const std::string kRateRange = "Please enter an integer between 1 and 100.";

INSTANTIATE_TEST_SUITE_P(Rows, DialogFrameSettingsRate,
                         ::testing::Values(RateCase{"PalWithZero", "radio1038", "0", kRateRange, 0, 0},
                                           RateCase{"NtscWithTwelve", "radio1039", "12", "", 1, 12},
                                           RateCase{"Custom1", "radio1040", "1", "", 2, 1},
                                           RateCase{"Custom100", "radio1040", "100", "", 2, 100},
                                           RateCase{"Custom101", "radio1040", "101", kRateRange, 0, 0},
                                           RateCase{"CustomMinus5", "radio1040", "-5", kEnterPositive, 0, 0},
                                           RateCase{"CustomText", "radio1040", "abc", kEnterPositive, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Brush Settings --------------------------------------------------------------------------------

class DialogBrushSettings : public ::testing::Test {
protected:
    ScriptedPrompt prompt;
    CBrushSettingsDlg data;

    void SetUp() override {
        data.m_nSize = 12;
        // A hardness of 0 lies below the slider's minimum of 1, which the first test relies on.
        data.m_nHardness = 0;
    }
};

TEST_F(DialogBrushSettings, HardnessZeroShowsAtOneAndOkKeepsIt) {
    BrushSettingsDialog dialog(data, prompt);
    dialog.show();

    EXPECT_EQ(dialog.windowTitle(), "Brush Settings");
    EXPECT_EQ(Child<QLineEdit>(dialog, "edit1021")->text(), "12");
    auto* slider = Child<QSlider>(dialog, "slider1023");
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 100);
    // The slider cannot hold 0, so it opens at its minimum of 1.
    EXPECT_EQ(slider->value(), 1);

    Click(dialog, "ok");
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(data.m_nSize, 12);
    // OK writes back the slider's position, so a stored 0 comes back as 1 even though nothing was
    // moved.
    EXPECT_EQ(data.m_nHardness, 1);
}

TEST_F(DialogBrushSettings, SliderPositionBecomesTheHardness) {
    data.m_nHardness = 40;
    BrushSettingsDialog dialog(data, prompt);
    dialog.show();
    auto* slider = Child<QSlider>(dialog, "slider1023");
    EXPECT_EQ(slider->value(), 40);

    // End moves the slider to its maximum of 100, which OK then stores.
    QTest::keyClick(slider, Qt::Key_End);
    Click(dialog, "ok");
    EXPECT_EQ(data.m_nHardness, 100);
}

struct SizeCase {
    const char* name;
    const char* text;
    std::string message; // empty: accepted
    int size;
};

class DialogBrushSettingsSize : public DialogBrushSettings, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(DialogBrushSettingsSize, AcceptsTwoToForty) {
    const SizeCase& row = GetParam();
    BrushSettingsDialog dialog(data, prompt);
    dialog.show();
    Type(dialog, "edit1021", row.text);
    Click(dialog, "ok");

    if (row.message.empty()) {
        EXPECT_TRUE(prompt.Shown().empty());
        EXPECT_EQ(dialog.result(), IDOK);
    } else {
        EXPECT_EQ(prompt.Shown(), std::vector<std::string>{row.message});
        EXPECT_TRUE(StillOpen(dialog));
        ExpectRefocused(dialog, "edit1021");
        // Hardness staying 0 shows a refused OK writes nothing at all, not even the slider's
        // position of 1.
        EXPECT_EQ(data.m_nHardness, 0);
    }
    // The size is checked in both branches: accepted rows store the typed value, and refused rows
    // keep the 12 from SetUp.
    EXPECT_EQ(data.m_nSize, row.size);
}

// The bounds 2 and 40 are accepted while 1 and 41 are refused. Non-numeric text gets kEnterInteger
// instead.
const std::string kSizeRange = "Please enter an integer between 2 and 40.";

INSTANTIATE_TEST_SUITE_P(Rows, DialogBrushSettingsSize,
                         ::testing::Values(SizeCase{"One", "1", kSizeRange, 12}, SizeCase{"Two", "2", "", 2},
                                           SizeCase{"Forty", "40", "", 40},
                                           SizeCase{"FortyOne", "41", kSizeRange, 12},
                                           SizeCase{"Text", "big", kEnterInteger, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- About -----------------------------------------------------------------------------------------

TEST(DialogAbout, ShowsVersionAndTheKeyboardHelp) {
    AboutDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "About Tamblin");
    EXPECT_EQ(Child<QLabel>(dialog, "version")->text(), "Tamblin Version 1.1");

    QStringList help;
    // The comparison relies on findChildren returning the "help" labels in the order they were
    // added, one label per line of text.
    for (QLabel* label : dialog.findChildren<QLabel*>("help")) {
        help.push_back(label->text());
    }
    const QStringList expected{
        "Frame ShortCuts:",
        "1: Four Frames Back From Current Frame",
        "2: Three Frames Back From Current Frame",
        "3: Two Frames Back From Current Frame",
        "4: One Frame Back From Current Frame",
        "5: Current Frame",
        "6: One Frame Forward From Current Frame",
        "7: Two Frames Forward From Current Frame",
        "8: Three Frames Forward From Current Frame",
        "9: Four Frames Forward From Current Frame",
        "In Onion skin mode these keys add or remove that from onion skin list.",
        "Cursor Right: Next frame",
        "Cursor Left: Previous frame",
        "All other shortcuts and explanations of functions are documented in the menus",
    };
    EXPECT_EQ(help, expected);

    Click(dialog, "ok");
    EXPECT_EQ(dialog.result(), IDOK);
}

TEST(DialogAbout, ShowsTheApplicationIconFromTheResources) {
    // Resources are registered before the dialog is built. The pixmap is checked right after
    // construction, without showing the dialog.
    LoadResources();
    AboutDialog dialog;
    EXPECT_FALSE(Child<QLabel>(dialog, "icon")->pixmap().isNull());
}

// --- Disclaimer ------------------------------------------------------------------------------------

TEST(DialogDisclaimer, YesGoesOnAndEverythingElseCancels) {
    struct Ending {
        const char* name;
        std::function<void(CDisclaimerDlg&)> act;
        int result;
    };
    // Of the five endings, only the Yes button and Return accept, so Return reaches Yes as the
    // default button. Closing the window counts as a cancel.
    const Ending endings[] = {
        {"Yes", [](CDisclaimerDlg& d) { Click(d, "yes"); }, IDOK},
        {"Return", [](CDisclaimerDlg& d) { QTest::keyClick(&d, Qt::Key_Return); }, IDOK},
        {"No", [](CDisclaimerDlg& d) { Click(d, "no"); }, IDCANCEL},
        {"Escape", [](CDisclaimerDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL},
        {"CloseBox", [](CDisclaimerDlg& d) { d.close(); }, IDCANCEL},
    };
    for (const Ending& ending : endings) {
        // Every ending closes its dialog, so each one gets a new dialog.
        CDisclaimerDlg dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Tamblin");
        EXPECT_EQ(Child<QPushButton>(dialog, "yes")->text(), "Yes");
        EXPECT_EQ(Child<QPushButton>(dialog, "no")->text(), "No");
        ending.act(dialog);
        EXPECT_FALSE(dialog.isVisible()) << ending.name;
        EXPECT_EQ(dialog.result(), ending.result) << ending.name;
    }
}

// The disclaimer says what the program is, that it comes with no warranty and where its licence is.
TEST(DialogDisclaimer, SaysWhatTheProgramIsAndWhereItsLicenceIs) {
    CDisclaimerDlg dialog;
    QString text;
    for (const QLabel* label : dialog.findChildren<QLabel*>("text")) {
        // Every label named "text" must carry words, not just spaces.
        EXPECT_FALSE(label->text().trimmed().isEmpty());
        // Joining with a newline keeps a phrase from being matched across the end of one label and
        // the start of the next.
        text += label->text() + "\n";
    }
    // QString::contains is case-sensitive by default, so "LICENSE" must appear in capitals.
    for (const char* words : {"frame-by-frame animation", "no warranty", "LICENSE"}) {
        EXPECT_TRUE(text.contains(words)) << words;
    }
}

// --- Start -----------------------------------------------------------------------------------------

class DialogStart : public ::testing::Test {
protected:
    StartDlgData data;
    std::unique_ptr<CStartDlg> dialog;

    void SetUp() override {
        // The list includes an empty entry and a capitalised name. The expected order drops "" and
        // puts "/work/C.anm" after "/work/b.anm", which plain byte order would not, since 'C'
        // sorts before 'b'.
        data.m_recentFiles = {"/work/b.anm", "", "/work/C.anm", "/work/a.anm"};
        // The dialog is held by pointer so it is built only after the recent files are filled in.
        dialog = std::make_unique<CStartDlg>(data);
        dialog->show();
    }
    QListWidget* List() { return Child<QListWidget>(*dialog, "list1046"); }
    // visualItemRect is in viewport coordinates, which is what the clicks on List()->viewport()
    // use.
    QRect ItemRect(int row) { return List()->visualItemRect(List()->item(row)); }
};

TEST_F(DialogStart, ListsTheRecentFilesSortedByPath) {
    EXPECT_EQ(dialog->windowTitle(), "Tamblin");
    EXPECT_EQ(Child<QPushButton>(*dialog, "button1001")->text(), "Create New Animation");
    EXPECT_EQ(Child<QPushButton>(*dialog, "button1002")->text(), "Open Existing Animation");
    QStringList shown;
    for (int row = 0; row < List()->count(); ++row) {
        shown.push_back(List()->item(row)->text());
    }
    EXPECT_EQ(shown, (QStringList{"/work/a.anm", "/work/b.anm", "/work/C.anm"}));
}

TEST_F(DialogStart, CreateNewSetsOnlyTheNewFlag) {
    Click(*dialog, "button1001");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), StartDlgData::kChosenResult);
    EXPECT_TRUE(data.m_bNew);
    EXPECT_FALSE(data.m_bOpen);
}

// With no selection, Open still ends the dialog with m_bOpen set and an empty path, leaving the
// caller to handle "".
TEST_F(DialogStart, OpenWithoutSelectionChoosesAnEmptyPath) {
    Click(*dialog, "button1002");
    EXPECT_EQ(dialog->result(), StartDlgData::kChosenResult);
    EXPECT_TRUE(data.m_bOpen);
    EXPECT_FALSE(data.m_bNew);
    EXPECT_EQ(data.m_strPath, "");
}

TEST_F(DialogStart, OpenTakesTheSelectedEntry) {
    // Row 2 of the sorted list is "/work/C.anm".
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, ItemRect(2).center());
    Click(*dialog, "button1002");
    EXPECT_TRUE(data.m_bOpen);
    EXPECT_EQ(data.m_strPath, "/work/C.anm");
}

TEST_F(DialogStart, DoubleClickOpensTheEntry) {
    // A real double-click: a first click, then the second press that the system reports as double.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, ItemRect(1).center());
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, ItemRect(1).center());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), StartDlgData::kChosenResult);
    EXPECT_TRUE(data.m_bOpen);
    EXPECT_EQ(data.m_strPath, "/work/b.anm");
}

TEST_F(DialogStart, EscapeCancelsWithNeitherFlag) {
    // A row is selected first to show that Escape ignores the selection and sets neither flag.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, ItemRect(0).center());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), IDCANCEL);
    EXPECT_FALSE(data.m_bNew);
    EXPECT_FALSE(data.m_bOpen);
}

// --- The runner ------------------------------------------------------------------------------------

TEST(DialogRunner, RunsNewAnimationModallyWithMessagesThroughThePrompt) {
    ScriptedPrompt prompt;
    QtDialogRunner runner(prompt, nullptr);
    CNewAnimationDlg data;
    // The lambda is given the dialog that DoModal shows. DoModal returns its result only after the
    // script has closed that dialog.
    const WhenModal script([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "New Animation");
        // A width of 0 is refused, so the first OK leaves the dialog open. Its message goes
        // through the runner's prompt, as checked after DoModal.
        Type(dialog, "edit1000", "0");
        Click(dialog, "ok");
        EXPECT_TRUE(dialog.isVisible());
        Type(dialog, "edit1000", "640");
        Type(dialog, "edit1001", "480");
        Click(dialog, "ok");
    });

    EXPECT_EQ(runner.DoModal(data), IDOK);
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{"Please enter an integer between 1 and 10000."});
    EXPECT_EQ(data.m_nXDim, 640);
    EXPECT_EQ(data.m_nYDim, 480);
}

TEST(DialogRunner, ReturnsThePresetResult) {
    ScriptedPrompt prompt;
    QtDialogRunner runner(prompt, nullptr);
    CNewAnimationDlg data;
    // button1002 is a preset that sets a width of 720 and ends with result 0.
    const WhenModal script([](QDialog& dialog) { Click(dialog, "button1002"); });

    EXPECT_EQ(runner.DoModal(data), 0);
    EXPECT_EQ(data.m_nXDim, 720);
}

// Data that claims a known number but is not that dialog's data.
class ImpostorData : public CDialogData {
public:
    explicit ImpostorData(int id) : m_id(id) {}
    // Reports whatever id it was given, while its type is none of the real dialog data classes.
    int DialogId() const override { return m_id; }
    int m_id;
};

TEST(DialogRunner, CancelsUnknownAndMismatchedDialogsWithoutShowingThem) {
    ScriptedPrompt prompt;
    QtDialogRunner runner(prompt, nullptr);
    // 999 is no known dialog. The other two are real dialog ids carried by the wrong data type, so
    // the runner has to look at more than the number.
    for (int id : {999, CNewAnimationDlg::IDD, StartDlgData::IDD}) {
        ImpostorData data(id);
        EXPECT_EQ(runner.DoModal(data), IDCANCEL) << id;
    }
    // No modal widget remains, so none of the three calls left a dialog open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
