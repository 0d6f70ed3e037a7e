/*
 * Turns the values of the Export Settings dialog's controls into stored settings and runs the
 * checks of its buttons. TakeValues stores and checks the name and start frame, then clamps the
 * video values. CheckExport requires a chosen folder first, then calls TakeValues, then applies
 * the name rules of the chosen format. The two chooser buttons set the compressor record and the
 * output path that the Export check later reads.
 */
#include "CExportSettingsDlg.h"

#include "CFolderChooser.h"
#include "framework/CPrompt.h"
#include "framework/DataExchange.h"

#include <algorithm>

CExportSettingsDlg::Field CExportSettingsDlg::TakeValues(const Controls& controls, CPrompt& prompt) {
    m_strSequenceName = controls.sequenceName;
    // Characters are counted, not bytes, so a name of 25 two-byte letters (50 bytes) still passes.
    if (CharacterCount(m_strSequenceName) > kMaxNameLength) {
        prompt.Message(ddx::MaxCharsMessage(kMaxNameLength));
        return Field::SequenceName;
    }
    int start = 0;
    if (!ddx::ParseInt(controls.startFrame, start)) {
        prompt.Message(ddx::kEnterInteger);
        return Field::StartFrame;
    }
    // The value is stored before its range is checked, so 10000 stays in m_nStartFrame while the
    // user is shown the range.
    m_nStartFrame = start;
    if (start < kMinStartFrame || start > kMaxStartFrame) {
        prompt.Message(ddx::RangeMessage(kMinStartFrame, kMaxStartFrame));
        return Field::StartFrame;
    }
    m_nFormat = controls.format;
    // Out-of-range video values are clamped silently rather than reported: 120 becomes 100 and 0
    // key frames becomes 1.
    m_nVideoQuality = std::clamp(controls.quality, kMinVideoQuality, kMaxVideoQuality);
    m_nKeyFrameEvery = std::clamp(controls.keyFrames, kMinKeyFrameEvery, kMaxKeyFrameEvery);
    return Field::None;
}

bool CExportSettingsDlg::CheckExport(const Controls& controls, CPrompt& prompt, Field* failed) {
    if (failed != nullptr) {
        *failed = Field::None;
    }
    // The folder is checked first, so until one is chosen no field is taken or stored.
    if (!m_bPathChosen) {
        prompt.Message(kSelectOutputPath);
        return false;
    }
    const Field field = TakeValues(controls, prompt);
    if (field != Field::None) {
        if (failed != nullptr) {
            *failed = field;
        }
        return false;
    }
    const auto format = ExportFormat(m_nFormat);
    if (!IsDescribedFormat(format)) {
        if (!IsPlainName(m_strSequenceName)) {
            prompt.Message(kNameCharacters);
            return false;
        }
        // An empty name is accepted here only for a picture-sequence format.
        if (m_strSequenceName.empty() && !IsPictureSequence(format)) {
            prompt.Message(kNameNeeded);
            return false;
        }
        return true;
    }
    const bool avi = format == ExportFormat::AviVideo;
    // The AVI name skips the letters-only rule, so it is limited only by the length check in
    // TakeValues.
    if (!avi && !IsLettersOnly(m_strSequenceName)) {
        prompt.Message(kOnlyLetters);
        return false;
    }
    if (avi && !m_compVars.bChosen) {
        prompt.Message(kChooseCompressor);
        return false;
    }
    return true;
}

void CExportSettingsDlg::OnChooseCodec(CPrompt& prompt) {
    // The chooser starts from the compressor there is (chosen before, or kept from the last export).
    CompressorChoice offered = m_compVars;
    // The record is cleared before asking, so a cancelled chooser leaves no compressor and a later
    // AVI export fails CheckExport.
    m_compVars.Clear();
    if (m_pCompressorChooser == nullptr || !m_pCompressorChooser->Choose(offered)) {
        prompt.Message(kMustChooseCompressor);
        return;
    }
    m_compVars = offered;
}

bool CExportSettingsDlg::ChooseOutputPath() {
    if (m_pFolderChooser == nullptr) {
        return false;
    }
    const std::optional<std::string> folder = m_pFolderChooser->ChooseFolder();
    if (!folder) {
        return false;
    }
    m_bPathChosen = true;
    m_strOutputPath = *folder;
    return true;
}

bool CExportSettingsDlg::IsLettersOnly(const std::string& name) {
    for (const char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}

bool CExportSettingsDlg::IsPlainName(const std::string& name) {
    for (const char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_')) {
            return false;
        }
    }
    return true;
}

int CExportSettingsDlg::CharacterCount(const std::string& text) {
    int count = 0;
    for (const char c : text) {
        // Continuation bytes of a multi-byte character are not counted.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}
