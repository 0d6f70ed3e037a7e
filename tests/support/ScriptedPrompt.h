#pragma once

#include "framework/CPrompt.h"

#include <deque>
#include <string>
#include <vector>

// Test double: records every text shown and answers questions from a script (Yes once it runs out);
// Yes/No and Yes/No/Cancel questions have scripts of their own.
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

    Answer AskYesNoCancel(const std::string& text) override {
        m_shown.push_back(text);
        if (m_threeWay.empty()) {
            return Answer::Yes;
        }
        const Answer answer = m_threeWay.front();
        m_threeWay.pop_front();
        return answer;
    }

    // Yes/No/Discard questions take their answers from the Yes/No/Cancel script.
    Answer AskYesNoDiscard(const std::string& text) override { return AskYesNoCancel(text); }

    void AnswerNext(bool yes) { m_answers.push_back(yes); }
    void AnswerNext(Answer answer) { m_threeWay.push_back(answer); }
    const std::vector<std::string>& Shown() const { return m_shown; }
    void Clear() { m_shown.clear(); }

private:
    std::deque<bool> m_answers;
    std::deque<Answer> m_threeWay;
    std::vector<std::string> m_shown;
};
