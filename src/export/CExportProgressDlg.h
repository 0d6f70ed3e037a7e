#pragma once

#include "playback/SteadyClock.h"

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QProgressBar;
class QPushButton;

// The modeless "Progress..." dialog of an export: a line of text, a bar from 0 to 100 and a Cancel
// button. Cancel, Escape and the close box ask the export to stop; only the export closes the dialog.
// Enter does nothing.
class CExportProgressDlg : public QDialog {
    Q_OBJECT
public:
    // How often, at most, SetProgress lets events through and repaints.
    static constexpr std::uint32_t kRefreshMs = 100;

    // The clock times the repaints; the system's when none is given.
    explicit CExportProgressDlg(QWidget* parent = nullptr, Clock* clock = nullptr);

    // On the first call, and then once kRefreshMs have passed since the last time, shows the text, moves
    // the bar to `percent`, lets pending events through and repaints at once.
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
    SteadyClock m_steadyClock;
    Clock& m_clock;
    bool m_bRefreshed = false;       // whether SetProgress has let events through yet
    std::uint32_t m_lastRefresh = 0; // when it did last, on m_clock
};
