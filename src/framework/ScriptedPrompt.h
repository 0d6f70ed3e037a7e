#pragma once

#include "CPrompt.h"

#include <deque>
#include <string>
#include <vector>

// Test double: records every text shown and answers questions from a script (Yes once it runs out).
class ScriptedPrompt : public CPrompt {
public:
    void Message(const std::string& text) override { m_shown.push_back(text); }
    bool AskYesNo(const std::string& text) override {
        m_shown.push_back(text);
        if (m_answers.empty()) {
            return true;
        }
        const bool yes = m_answers.front();
        m_answers.pop_front();
        return yes;
    }

    void AnswerNext(bool yes) { m_answers.push_back(yes); }
    const std::vector<std::string>& Shown() const { return m_shown; }
    void Clear() { m_shown.clear(); }

private:
    std::deque<bool> m_answers;
    std::vector<std::string> m_shown;
};
