#pragma once

#include <QDialog>

class QLineEdit;
class QProgressBar;
class QPushButton;

// The modeless "Progress..." dialog of an export: a line of text, a bar from 0 to 100 and a Cancel
// button. Cancel, Escape and the close box ask the export to stop; only the export closes the dialog.
// Enter does nothing.
class CExportProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CExportProgressDlg(QWidget* parent = nullptr);

    // Shows the text and the bar's position, lets pending events through and repaints at once.
    void SetProgress(const QString& text, int percent);
    // Whether the user has asked to stop the export.
    bool CancelRequested() const { return m_bCancelRequested; }

    void accept() override {}
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* m_text;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    bool m_bCancelRequested = false;
};
