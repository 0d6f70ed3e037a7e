#pragma once

#include "framework/CDialogRunner.h"

#include <deque>
#include <functional>
#include <vector>

// Test double: each DoModal runs the next scripted step on the dialog's data and returns its result;
// with the script used up, dialogs are cancelled. Records which dialogs were shown.
class ScriptedDialogRunner : public CDialogRunner {
public:
    using Step = std::function<int(CDialogData&)>;

    void Then(Step step) { m_steps.push_back(std::move(step)); }
    // Shortcut for a step that changes the dialog of type T and ends it with `result`.
    template <class T>
    void Then(std::function<void(T&)> edit, int result = IDOK) {
        Then([edit = std::move(edit), result](CDialogData& dialog) {
            edit(dynamic_cast<T&>(dialog));
            return result;
        });
    }

    int DoModal(CDialogData& dialog) override {
        m_shown.push_back(dialog.DialogId());
        if (m_steps.empty()) {
            return IDCANCEL;
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        return step(dialog);
    }

    const std::vector<int>& Shown() const { return m_shown; }

private:
    std::deque<Step> m_steps;
    std::vector<int> m_shown;
};
