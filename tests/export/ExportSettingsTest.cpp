#include "export/CExportSettingsDlg.h"
#include "support/ScriptedCompressorChooser.h"
#include "support/ScriptedFolderChooser.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {

// Controls carries the format as an int, so each enum value is cast once here and the rows stay
// short.
constexpr int kDrawing = int(ExportFormat::DrawingSequence);
constexpr int kGray = int(ExportFormat::GrayTarga);
constexpr int kColor = int(ExportFormat::TrueColorTarga);
constexpr int kAvi = int(ExportFormat::AviVideo);
constexpr int kPng = int(ExportFormat::PngSequence);
constexpr int kMp4 = int(ExportFormat::Mp4Video);
constexpr int kWebm = int(ExportFormat::WebmVideo);
constexpr int kGif = int(ExportFormat::AnimatedGif);

// One row of the parameterised table: the dialog state before the check, the typed controls, and
// the expected outcome.
struct ExportCheck {
    const char* name;
    bool pathChosen;
    bool compressorChosen;
    CExportSettingsDlg::Controls controls;
    std::string message; // empty: Export goes ahead
    // Only the length and start-frame failures name a field; every other failure row, and every
    // passing row, expects None.
    CExportSettingsDlg::Field failed = CExportSettingsDlg::Field::None;
};

// Fixture with no state of its own; each row builds a fresh dialog.
class ExportSettingsChecks : public ::testing::TestWithParam<ExportCheck> {};

// Exactly one character over the 25-character limit; substr(0, 25) gives a name right at the
// limit.
const std::string kLongName = "abcdefghijklmnopqrstuvwxyz"; // 26 letters

} // namespace

TEST_P(ExportSettingsChecks, ExportChecksInOrderAndStopsAtTheFirstFailure) {
    const ExportCheck& c = GetParam();
    CExportSettingsDlg dlg;
    dlg.m_bPathChosen = c.pathChosen;
    dlg.m_compVars.bChosen = c.compressorChosen;
    ScriptedPrompt prompt;
    // Seeded with a non-None value so a row expecting None proves CheckExport writes the
    // out-parameter on every path, not only on failure.
    CExportSettingsDlg::Field failed = CExportSettingsDlg::Field::SequenceName;
    const bool ok = dlg.CheckExport(c.controls, prompt, &failed);
    EXPECT_EQ(ok, c.message.empty());
    // A failing row must show exactly its one message, so validation stops at the first failure
    // rather than stacking prompts.
    EXPECT_EQ(prompt.Shown(),
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(failed, c.failed);
    // Only a successful check copies the controls into the dialog's members.
    if (ok) {
        EXPECT_EQ(dlg.m_strSequenceName, c.controls.sequenceName);
        // The parsed frame is turned back into text, so a row's start frame must be written in
        // canonical form: "1", not "01".
        EXPECT_EQ(std::to_string(dlg.m_nStartFrame), c.controls.startFrame);
        EXPECT_EQ(dlg.m_nFormat, c.controls.format);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, ExportSettingsChecks,
    ::testing::Values(
        ExportCheck{"NoFolderWhateverElse", false, true, {"walk", "1", kGray},
                    "Please Select an Output Path"},
        ExportCheck{"NoFolderBeforeBadFields", false, false, {"walk2", "", kAvi},
                    "Please Select an Output Path"},
        ExportCheck{"Letters", true, false, {"walk", "1", kDrawing}, ""},
        ExportCheck{"EmptyNamePasses", true, false, {"", "1", kColor}, ""},
        ExportCheck{"StartZero", true, false, {"walk", "0", kGray}, ""},
        ExportCheck{"Start9999", true, false, {"walk", "9999", kGray}, ""},
        ExportCheck{"Start10000", true, false, {"walk", "10000", kGray},
                    "Please enter an integer between 0 and 9999.", CExportSettingsDlg::Field::StartFrame},
        ExportCheck{"StartNegative", true, false, {"walk", "-1", kGray},
                    "Please enter an integer between 0 and 9999.", CExportSettingsDlg::Field::StartFrame},
        ExportCheck{"StartEmpty", true, false, {"walk", "", kGray}, "Please enter an integer.",
                    CExportSettingsDlg::Field::StartFrame},
        ExportCheck{"NameOf25", true, false, {kLongName.substr(0, 25), "1", kGray}, ""},
        ExportCheck{"NameOf26BeforeTheStart", true, false, {kLongName, "", kGray},
                    "Please enter no more than 25 characters.", CExportSettingsDlg::Field::SequenceName},
        ExportCheck{"DigitInDrawingName", true, false, {"walk2", "1", kDrawing},
                    "Only letters are allowed for the sequence name."},
        ExportCheck{"DigitInGrayName", true, false, {"walk2", "1", kGray},
                    "Only letters are allowed for the sequence name."},
        ExportCheck{"SpaceInColorName", true, false, {"my walk", "1", kColor},
                    "Only letters are allowed for the sequence name."},
        ExportCheck{"AccentInName", true, false, {"caf\xC3\xA9", "1", kGray},
                    "Only letters are allowed for the sequence name."},
        ExportCheck{"AviNameIsNotChecked", true, true, {"walk 2.final", "1", kAvi}, ""},
        ExportCheck{"AviWithoutCompressor", true, false, {"walk", "1", kAvi},
                    "You should choose a compressor for the Microsoft AVI format\n"
                    "Use the 'Choose codec' button to do so."},
        ExportCheck{"AviLengthStillChecked", true, true, {kLongName, "1", kAvi},
                    "Please enter no more than 25 characters.", CExportSettingsDlg::Field::SequenceName},
        // The newer formats: letters, digits, '-' and '_'; a one-file format needs a name.
        ExportCheck{"PngDigitsDashUnderscore", true, false, {"walk-2_B", "1", kPng}, ""},
        ExportCheck{"PngEmptyNamePasses", true, false, {"", "1", kPng}, ""},
        ExportCheck{"Mp4DigitsDashUnderscore", true, false, {"take_2-final", "1", kMp4}, ""},
        ExportCheck{"GifNeedsNoCompressor", true, false, {"loop", "1", kGif}, ""},
        ExportCheck{"Mp4Space", true, true, {"my walk", "1", kMp4},
                    "Only letters, digits, '-' and '_' are allowed for the name."},
        ExportCheck{"WebmDot", true, true, {"walk.final", "1", kWebm},
                    "Only letters, digits, '-' and '_' are allowed for the name."},
        ExportCheck{"PngSlash", true, true, {"../walk", "1", kPng},
                    "Only letters, digits, '-' and '_' are allowed for the name."},
        ExportCheck{"GifAccent", true, true, {"caf\xC3\xA9", "1", kGif},
                    "Only letters, digits, '-' and '_' are allowed for the name."},
        ExportCheck{"Mp4EmptyName", true, false, {"", "1", kMp4}, "Please enter a name for the file."},
        ExportCheck{"GifLengthStillChecked", true, false, {kLongName, "1", kGif},
                    "Please enter no more than 25 characters.", CExportSettingsDlg::Field::SequenceName},
        ExportCheck{"WebmStartStillChecked", true, false, {"walk", "x", kWebm}, "Please enter an integer.",
                    CExportSettingsDlg::Field::StartFrame}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ExportSettings, ANameCountsCharactersNotBytes) {
    // The dialog is prepared so path and compressor both pass, leaving the name length as the only
    // rule AVI applies here.
    CExportSettingsDlg dlg;
    dlg.m_bPathChosen = true;
    dlg.m_compVars.bChosen = true;
    ScriptedPrompt prompt;
    std::string accented;
    // 25 two-byte UTF-8 characters make 50 bytes. They pass, so the limit counts characters; one
    // more ASCII letter makes 26 and fails.
    for (int i = 0; i < 25; ++i) {
        accented += "\xC3\xA9";
    }
    // AVI is used because it skips the letters-only rule that would reject the accented name
    // before its length is counted.
    EXPECT_TRUE(dlg.CheckExport({accented, "1", kAvi}, prompt));
    EXPECT_FALSE(dlg.CheckExport({accented + "e", "1", kAvi}, prompt));
}

// A successful choice sets bChosen and copies the chooser's fields without any prompt. A later
// cancel clears bChosen and the codec instead of keeping the earlier choice.
TEST(ExportSettings, CancellingTheCompressorChooserForgetsAnEarlierChoice) {
    CExportSettingsDlg dlg;
    ScriptedCompressorChooser chooser;
    dlg.m_pCompressorChooser = &chooser;
    ScriptedPrompt prompt;
    CompressorChoice ffv1;
    ffv1.strCodec = "ffv1";
    ffv1.lQ = 5000;
    ffv1.lKey = 3;
    chooser.ThenChoose(ffv1);
    dlg.OnChooseCodec(prompt);
    EXPECT_TRUE(dlg.m_compVars.bChosen);
    EXPECT_EQ(dlg.m_compVars.strCodec, "ffv1");
    EXPECT_EQ(dlg.m_compVars.lKey, 3);
    EXPECT_TRUE(prompt.Shown().empty());

    // After the cancel, an AVI export is refused even with a path chosen, and it uses a different
    // prompt constant from the one shown at cancel time.
    chooser.ThenCancel();
    dlg.OnChooseCodec(prompt);
    EXPECT_FALSE(dlg.m_compVars.bChosen);
    EXPECT_EQ(dlg.m_compVars.strCodec, "");
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{CExportSettingsDlg::kMustChooseCompressor});
    dlg.m_bPathChosen = true;
    // Clear drops the cancel-time prompt so the next check only sees what CheckExport itself
    // shows.
    prompt.Clear();
    EXPECT_FALSE(dlg.CheckExport({"walk", "1", kAvi}, prompt));
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{CExportSettingsDlg::kChooseCompressor});
}

TEST(ExportSettings, ACancelledFolderChooserKeepsTheEarlierFolder) {
    CExportSettingsDlg dlg;
    // With no folder chooser set, ChooseOutputPath returns false as a cancel does, rather than
    // failing some other way.
    EXPECT_FALSE(dlg.ChooseOutputPath()); // no chooser at all: a cancel
    ScriptedFolderChooser chooser;
    dlg.m_pFolderChooser = &chooser;
    // Answers are queued in order: the first call gets the folder, the second gets a cancel
    // (nullopt).
    chooser.Then("/anim/");
    chooser.Then(std::nullopt);
    EXPECT_TRUE(dlg.ChooseOutputPath());
    EXPECT_FALSE(dlg.ChooseOutputPath());
    // The cancel returned false but left both the chosen flag and the earlier path in place.
    EXPECT_TRUE(dlg.m_bPathChosen);
    EXPECT_EQ(dlg.m_strOutputPath, "/anim/");
}
