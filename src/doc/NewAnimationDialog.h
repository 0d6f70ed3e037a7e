#pragma once

#include <QDialog>

class CNewAnimationDlg;
class CPrompt;
class QLineEdit;

// The New Animation dialog: asks for the picture size, or takes one of six preset sizes at once.
class NewAnimationDialog : public QDialog {
    Q_OBJECT
public:
    NewAnimationDialog(CNewAnimationDlg& data, CPrompt& prompt, QWidget* parent = nullptr);

    void accept() override;
    void reject() override;

private:
    // Reads one edit as a size from 1 to 10000; on failure tells the user and selects the edit.
    bool ReadDimension(QLineEdit* edit, int& value);
    void OnPreset(int width, int height);

    CNewAnimationDlg& m_data;
    CPrompt& m_prompt;
    QLineEdit* m_xEdit;
    QLineEdit* m_yEdit;
};
