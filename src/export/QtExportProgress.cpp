#include "QtExportProgress.h"

#include <QWidget>

QtExportProgress::~QtExportProgress() {
    Close();
}

void QtExportProgress::Show() {
    Close();
    if (m_mainWindow) {
        // The area under the closed settings dialog is redrawn before the first frame is written, once,
        // already as the disabled window it stays while the frames are written.
        m_mainWindow->setEnabled(false);
        m_mainWindow->repaint();
    }
    m_dialog = new CExportProgressDlg(m_mainWindow);
    m_dialog->show();
    if (m_mainWindow) {
        const QRect over = m_mainWindow->frameGeometry();
        m_dialog->move(over.center() - m_dialog->rect().center());
    }
    m_dialog->repaint();
}

void QtExportProgress::SetProgress(const std::string& text, int percent) {
    if (m_dialog != nullptr) {
        m_dialog->SetProgress(QString::fromStdString(text), percent);
    }
}

bool QtExportProgress::CancelRequested() const {
    return m_dialog != nullptr && m_dialog->CancelRequested();
}

void QtExportProgress::Close() {
    if (m_dialog == nullptr) {
        return;
    }
    delete m_dialog.data();
    if (m_mainWindow) {
        m_mainWindow->setEnabled(true);
    }
}
