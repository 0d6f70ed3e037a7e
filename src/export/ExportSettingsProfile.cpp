/*
 * Moves export settings between the settings file and the dialog's data. Load reads each key on
 * its own and overwrites a data member only when the value passes its check; Save gathers the
 * entries to keep and writes them as one section.
 */
#include "ExportSettingsProfile.h"

#include "AviCompressorList.h"
#include "CExportSettingsDlg.h"
#include "framework/CProfile.h"
#include "framework/DataExchange.h"

#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A whole number in [low, high] as the file holds it; nothing when the value is missing, is not just a
// number, or is out of range.
std::optional<int> ReadNumber(const CProfile& profile, const char* key, int low, int high) {
    const std::string text = profile.GetProfileString(ExportSettingsProfile::kSection, key, "");
    int value = 0;
    if (!ddx::ParseInt(text, value) || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder also counts as a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void ExportSettingsProfile::Load(const CProfile& profile, CExportSettingsDlg& dlg) {
    std::string folder = profile.GetProfileString(kSection, kFolder, "");
    // Only a full path names the same folder whatever the program was started from.
    if (!folder.empty() && folder.front() == '/' && IsFolder(folder)) {
        // Example: /tmp/out becomes /tmp/out/.
        if (folder.back() != '/') {
            folder += '/';
        }
        dlg.m_bPathChosen = true;
        dlg.m_strOutputPath = folder;
    }
    // Any format index from 0 to kExportFormatCount - 1 is accepted.
    if (const auto format = ReadNumber(profile, kFormat, 0, kExportFormatCount - 1)) {
        dlg.m_nFormat = *format;
    }
    // value_or keeps the data's current value when the key is missing, not a number, or out of
    // range.
    dlg.m_nVideoQuality = ReadNumber(profile, kVideoQuality, CExportSettingsDlg::kMinVideoQuality,
                                     CExportSettingsDlg::kMaxVideoQuality)
                              .value_or(dlg.m_nVideoQuality);
    dlg.m_nKeyFrameEvery = ReadNumber(profile, kVideoKeyFrames, CExportSettingsDlg::kMinKeyFrameEvery,
                                      CExportSettingsDlg::kMaxKeyFrameEvery)
                               .value_or(dlg.m_nKeyFrameEvery);

    const std::string codec = profile.GetProfileString(kSection, kCodec, "");
    if (codec.empty()) {
        return;
    }
    // The compressor must still be listed; its name comes from today's list, not from the file,
    // and the first match wins.
    for (const AviCompressor& offered : ListAviCompressors()) {
        if (offered.strCodec != codec) {
            continue;
        }
        CompressorChoice choice;
        choice.bChosen = true;
        choice.strCodec = offered.strCodec;
        choice.strName = offered.strName;
        // A missing or out-of-range quality or interval keeps the default of a fresh
        // CompressorChoice.
        choice.lQ = ReadNumber(profile, kQuality, 0, CompressorChoice::kMaxQuality).value_or(choice.lQ);
        choice.lKey =
            ReadNumber(profile, kKeyFrames, 1, CompressorChoice::kMaxKeyFrameEvery).value_or(choice.lKey);
        dlg.m_compVars = choice;
        return;
    }
}

bool ExportSettingsProfile::Save(CProfile& profile, const CExportSettingsDlg& dlg) {
    std::vector<CProfile::Entry> entries;
    // A folder whose name cannot be kept in the file is not kept; the rest still is.
    if (dlg.m_bPathChosen && !dlg.m_strOutputPath.empty() && CProfile::IsStorableValue(dlg.m_strOutputPath)) {
        entries.push_back({kFolder, dlg.m_strOutputPath});
    }
    // The format is always written.
    entries.push_back({kFormat, std::to_string(dlg.m_nFormat)});
    // The video quality and key-frame interval are written only for MP4 and WebM.
    if (HasVideoQuality(ExportFormat(dlg.m_nFormat))) {
        entries.push_back({kVideoQuality, std::to_string(dlg.m_nVideoQuality)});
        entries.push_back({kVideoKeyFrames, std::to_string(dlg.m_nKeyFrameEvery)});
    }
    // A compressor is written only when one was chosen and its code can be stored; its quality and
    // interval go with it.
    if (dlg.m_compVars.bChosen && CProfile::IsStorableValue(dlg.m_compVars.strCodec)) {
        entries.push_back({kCodec, dlg.m_compVars.strCodec});
        entries.push_back({kQuality, std::to_string(dlg.m_compVars.lQ)});
        entries.push_back({kKeyFrames, std::to_string(dlg.m_compVars.lKey)});
    }
    // All entries go out in one call, whose result is returned.
    return profile.WriteProfileSection(kSection, entries);
}
