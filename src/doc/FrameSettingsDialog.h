#pragma once

#include <QDialog>

class CFrameSettingsDlg;
class CPrompt;
class QButtonGroup;
class QCheckBox;
class QLineEdit;

// The Frame Settings dialog: PAL, NTSC or a custom playback rate, and Show Every Frame.
class FrameSettingsDialog : public QDialog {
    Q_OBJECT
public:
    FrameSettingsDialog(CFrameSettingsDlg& data, CPrompt& prompt, QWidget* parent = nullptr);

    void accept() override;
    void reject() override;

private:
    CFrameSettingsDlg& m_data;
    CPrompt& m_prompt;
    QButtonGroup* m_rates;
    QLineEdit* m_customEdit;
    QCheckBox* m_showEvery;
};
