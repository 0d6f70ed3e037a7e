#pragma once

#include "CExportProgress.h"

#include "CExportProgressDlg.h"

#include <QPointer>

// The export's progress in the window: a new "Progress..." dialog over the main window for every export,
// with the main window disabled until the export ends, so the animation cannot change meanwhile. The
// dialog's Cancel asks the export to stop.
class QtExportProgress : public CExportProgress {
public:
    explicit QtExportProgress(QWidget* mainWindow = nullptr) : m_mainWindow(mainWindow) {}
    ~QtExportProgress() override;
    void SetMainWindow(QWidget* mainWindow) { m_mainWindow = mainWindow; }

    void Show() override;
    void SetProgress(const std::string& text, int percent) override;
    void Close() override;
    bool CancelRequested() const override;

    // The dialog while an export runs, else null.
    CExportProgressDlg* Dialog() const { return m_dialog; }

private:
    QPointer<QWidget> m_mainWindow;
    QPointer<CExportProgressDlg> m_dialog;
};
