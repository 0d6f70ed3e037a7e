#pragma once

class CExportSettingsDlg;
class CProfile;

// The export settings kept from one export to the next in the [Export] section of the settings file:
// the output folder, the format, the compressor with its quality and key-frame interval, and the quality
// and key-frame interval of MP4 and WebM.
class ExportSettingsProfile {
public:
    static constexpr const char* kSection = "Export";
    static constexpr const char* kFolder = "Folder";
    static constexpr const char* kFormat = "Format";
    static constexpr const char* kCodec = "Codec";
    static constexpr const char* kQuality = "Quality";
    static constexpr const char* kKeyFrames = "KeyFrames";
    static constexpr const char* kVideoQuality = "VideoQuality";
    static constexpr const char* kVideoKeyFrames = "VideoKeyFrames";

    // Offers what the file holds in the dialog's data. Each value is taken only when it can be used: a
    // folder that still exists, a format of the dialog, a compressor the AVI writer offers today, a
    // quality and a key-frame interval the chooser could have given. Anything else keeps the data's own
    // value.
    static void Load(const CProfile& profile, CExportSettingsDlg& dlg);
    // Keeps the settings of an export the user confirmed: the folder when one was chosen, the format, the
    // compressor when one was chosen (else the one kept before stays), and the video quality and key-frame
    // interval when the format is MP4 or WebM (else those kept before stay). False when nothing was written.
    static bool Save(CProfile& profile, const CExportSettingsDlg& dlg);
};
