#pragma once

#include "export/CCompressorChooser.h"

#include <deque>
#include <optional>
#include <vector>

// Test double: each Choose takes the next scripted answer (a choice for OK, nothing for Cancel); with the
// script used up it cancels. Counts how often the chooser was shown and records what it was offered.
class ScriptedCompressorChooser : public CCompressorChooser {
public:
    void ThenChoose(CompressorChoice choice) {
        choice.bChosen = true;
        m_answers.push_back(std::move(choice));
    }
    void ThenCancel() { m_answers.push_back(std::nullopt); }

    bool Choose(CompressorChoice& inOut) override {
        ++m_nShown;
        offered.push_back(inOut);
        std::optional<CompressorChoice> answer;
        if (!m_answers.empty()) {
            answer = std::move(m_answers.front());
            m_answers.pop_front();
        }
        if (!answer) {
            inOut.Clear();
            return false;
        }
        inOut = *answer;
        return true;
    }

    int Shown() const { return m_nShown; }
    std::vector<CompressorChoice> offered;

private:
    std::deque<std::optional<CompressorChoice>> m_answers;
    int m_nShown = 0;
};
