#pragma once

#include "CCompressorChooser.h"
#include "ExportFormat.h"
#include "framework/CDialogRunner.h"

#include <string>

class CFolderChooser;
class CPrompt;

// The Export Settings dialog's data: output folder, sequence name, first number, format, the video
// compressor for AVI and the quality and key-frame interval for MP4 and WebM, with the checks of its
// buttons. The window's dialog and the command line share them.
class CExportSettingsDlg : public CDialogData {
public:
    static constexpr int IDD = 138;
    int DialogId() const override { return IDD; }

    static constexpr int kMaxNameLength = 25;
    static constexpr int kMinStartFrame = 0;
    static constexpr int kMaxStartFrame = 9999;

    static constexpr const char* kSelectOutputPath = "Please Select an Output Path";
    static constexpr const char* kOnlyLetters = "Only letters are allowed for the sequence name.";
    // The name rule of the newer formats (PNG, MP4, WebM, GIF).
    static constexpr const char* kNameCharacters =
        "Only letters, digits, '-' and '_' are allowed for the name.";
    // A one-file format of the newer ones needs a name for its file.
    static constexpr const char* kNameNeeded = "Please enter a name for the file.";
    static constexpr int kMinVideoQuality = 0;
    static constexpr int kMaxVideoQuality = 100;
    static constexpr int kDefaultVideoQuality = 75;
    static constexpr int kMinKeyFrameEvery = 1;
    static constexpr int kMaxKeyFrameEvery = 9999;
    static constexpr int kDefaultKeyFrameEvery = 15;
    static constexpr const char* kChooseCompressor = "You should choose a compressor for the Microsoft AVI "
                                                     "format\nUse the 'Choose codec' button to do so.";
    static constexpr const char* kMustChooseCompressor =
        "You must choose a compressor to use the Microsoft AVI rendering format.";

    // What the dialog's edits and format buttons hold, as data exchange reads them.
    struct Controls {
        std::string sequenceName;
        std::string startFrame;
        int format = 0;
        // MP4 and WebM; the controls cannot hold a value out of range.
        int quality = kDefaultVideoQuality;
        int keyFrames = kDefaultKeyFrameEvery;
    };
    // The edit at which data exchange stopped, so the dialog can put the focus there.
    enum class Field { None, SequenceName, StartFrame };

    // Data exchange from the controls in the dialog's order: each value is stored, then checked; the
    // first failing check is told to the user and ends the exchange. Returns the failing edit.
    Field TakeValues(const Controls& controls, CPrompt& prompt);
    // The Export button's checks, in order: a folder chosen, the fields, letters only in a sequence
    // name, a compressor for AVI; for the newer formats a name of letters, digits, '-' and '_', not
    // empty for a one-file format. Tells the user of the first failure and returns false.
    bool CheckExport(const Controls& controls, CPrompt& prompt, Field* failed = nullptr);
    // "<< Choose Codec": asks for a compressor, offering the one there is; a cancel forgets it and is told
    // to the user.
    void OnChooseCodec(CPrompt& prompt);
    // "Select Output Path" after data exchange: asks for a folder; true when one was chosen.
    bool ChooseOutputPath();

    // A sequence name of letters A to Z and a to z only; an empty one passes.
    static bool IsLettersOnly(const std::string& name);
    // A name of letters A to Z and a to z, digits, '-' and '_' only; an empty one passes.
    static bool IsPlainName(const std::string& name);
    // Characters (not bytes) of a UTF-8 text, as the name edit counts them.
    static int CharacterCount(const std::string& text);

    CompressorChoice m_compVars;
    bool m_bPathChosen = false;
    std::string m_strSequenceName;
    int m_nStartFrame = 1;
    int m_nFormat = int(ExportFormat::DrawingSequence);
    // MP4 and WebM: 0 (smallest file) to 100 (best picture), and a key frame at least every this many frames.
    int m_nVideoQuality = kDefaultVideoQuality;
    int m_nKeyFrameEvery = kDefaultKeyFrameEvery;
    std::string m_strOutputPath;

    // The choosers behind the dialog's buttons; a missing one answers Cancel.
    CFolderChooser* m_pFolderChooser = nullptr;
    CCompressorChooser* m_pCompressorChooser = nullptr;
};
