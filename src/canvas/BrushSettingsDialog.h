#pragma once

#include <QDialog>

class CBrushSettingsDlg;
class CPrompt;
class QLineEdit;
class QSlider;

// The Brush Settings dialog: size and hardness of the active brush.
class BrushSettingsDialog : public QDialog {
    Q_OBJECT
public:
    BrushSettingsDialog(CBrushSettingsDlg& data, CPrompt& prompt, QWidget* parent = nullptr);

    void accept() override;
    void reject() override;

private:
    CBrushSettingsDlg& m_data;
    CPrompt& m_prompt;
    QLineEdit* m_sizeEdit;
    QSlider* m_slider;
};
