#pragma once

#include <QDialog>

class QLineEdit;
class QProgressBar;

// The modeless "Progress..." dialog of an export: a line of text and a bar from 0 to 100. It has no
// buttons and no close box, and neither Enter nor Escape closes it.
class CExportProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CExportProgressDlg(QWidget* parent = nullptr);

    // Shows the text and the bar's position, lets pending events through and repaints at once.
    void SetProgress(const QString& text, int percent);

    void accept() override {}
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* m_text;
    QProgressBar* m_progress;
};
