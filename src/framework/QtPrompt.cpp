/*
 * Shows modal message boxes over m_parent and turns the button pressed into CPrompt's answers.
 */
#include "QtPrompt.h"

#include <QMessageBox>

void QtPrompt::Message(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, "Tamblin", QString::fromStdString(text), QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtPrompt::AskYesNo(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, "Tamblin", QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    // Only an explicit No gives false; any other way the box ends counts as Yes.
    return box.exec() != QMessageBox::No;
}

CPrompt::Answer QtPrompt::AskYesNoDiscard(const std::string& text) {
    QMessageBox box(QMessageBox::Question, "Tamblin", QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Discard, m_parent);
    // Yes is preselected, so pressing Enter answers Yes.
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::Discard:
        return Answer::Discard;
    // Any other ending of the box counts as No.
    default:
        return Answer::No;
    }
}

CPrompt::Answer QtPrompt::AskYesNoCancel(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, "Tamblin", QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_parent);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Cancel, and any other way of closing the box, gives Cancel.
    default:
        return Answer::Cancel;
    }
}
