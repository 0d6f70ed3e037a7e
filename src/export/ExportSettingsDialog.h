#pragma once

#include "CExportSettingsDlg.h"

#include <QDialog>

class CPrompt;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The Export Settings dialog: output folder, sequence name, first number, format and, for AVI, the video
// compressor or, for MP4 and WebM, the quality and key-frame interval; Export runs the checks of its data
// and stays open while one fails.
class ExportSettingsDialog : public QDialog {
    Q_OBJECT
public:
    ExportSettingsDialog(CExportSettingsDlg& data, CPrompt& prompt, QWidget* parent = nullptr);

    void accept() override;
    void reject() override;

private:
    CExportSettingsDlg::Controls ReadControls() const;
    // Data exchange towards the controls: every member shown again.
    void ShowValues();
    void FocusField(CExportSettingsDlg::Field field);
    void OnSelectOutputPath();
    void OnChooseCodec();
    // Choose Codec for AVI, quality and key frames for MP4 and WebM.
    void EnableFormatControls(int format);
    // The name edit takes at most 25 typed characters but keeps a longer proposed name whole.
    void LimitName();

    CExportSettingsDlg& m_data;
    CPrompt& m_prompt;
    QLineEdit* m_pathEdit;
    QLineEdit* m_nameEdit;
    QLineEdit* m_startEdit;
    QButtonGroup* m_formats;
    QPushButton* m_btnCodec;
    QSpinBox* m_quality;
    QSpinBox* m_keyFrames;
};
