#pragma once

#include "framework/CDialogRunner.h"

class CPrompt;
class QWidget;

// Runs the editor's dialogs as modal Qt dialogs over a parent window; validation messages go to the
// prompt. A dialog it does not know is cancelled.
class QtDialogRunner : public CDialogRunner {
public:
    QtDialogRunner(CPrompt& prompt, QWidget* parent) : m_prompt(prompt), m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    int DoModal(CDialogData& dialog) override;

private:
    CPrompt& m_prompt;
    QWidget* m_parent;
};
