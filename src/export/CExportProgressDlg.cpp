#include "CExportProgressDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CExportProgressDlg::CExportProgressDlg(QWidget* parent, Clock* clock)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_clock(clock != nullptr ? *clock : m_steadyClock) {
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
    m_cancel = new QPushButton("Cancel");
    m_cancel->setObjectName("cancel");
    // Enter must not stop an export by accident: the button is nobody's default.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &CExportProgressDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

void CExportProgressDlg::SetProgress(const QString& text, int percent) {
    // Lets the windows repaint between frames and the Cancel button be pressed; the editor itself takes
    // no input meanwhile. Repainting can cost more than writing a small frame, so it is done at most every
    // kRefreshMs: ten times a second moves the bar often enough and sees a Cancel at once. A frame that
    // takes longer than that is repainted every time.
    const std::uint32_t now = m_clock.Now();
    if (m_bRefreshed && now - m_lastRefresh < kRefreshMs) {
        return;
    }
    m_bRefreshed = true;
    m_lastRefresh = now;
    // Setting the text costs as much as writing a small frame, so both it and the bar change only here.
    // The bar would repaint itself at once as it grows: with updates held, the window is painted once,
    // text and bar together, as the events go through.
    setUpdatesEnabled(false);
    m_text->setText(text);
    m_progress->setValue(percent);
    setUpdatesEnabled(true);
    QCoreApplication::processEvents();
}

void CExportProgressDlg::reject() {
    // The export finishes the frame it is writing, then closes the dialog itself.
    m_bCancelRequested = true;
    m_cancel->setEnabled(false);
}

void CExportProgressDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    reject();
}
