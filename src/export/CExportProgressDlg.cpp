#include "CExportProgressDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

CExportProgressDlg::CExportProgressDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle("Progress...");
    m_text = new QLineEdit;
    m_text->setObjectName("edit1032");
    m_text->setReadOnly(true);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_progress = new QProgressBar;
    m_progress->setObjectName("progress1031");
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_progress);
    setMinimumWidth(420);
}

void CExportProgressDlg::SetProgress(const QString& text, int percent) {
    m_text->setText(text);
    m_progress->setValue(percent);
    // Lets the windows repaint between frames; the editor itself takes no input meanwhile.
    QCoreApplication::processEvents();
    repaint();
}

void CExportProgressDlg::closeEvent(QCloseEvent* event) {
    // An export cannot be stopped: only the export itself closes the dialog, by hiding it.
    event->ignore();
}
