#pragma once

#include "CPrompt.h"

#include <cstdio>

// Prompt for the command-line tool: messages go to standard error, questions are answered Yes.
class ConsolePrompt : public CPrompt {
public:
    explicit ConsolePrompt(std::FILE* out = stderr) : m_out(out) {}
    void Message(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    Answer AskYesNoCancel(const std::string& text) override;
    Answer AskYesNoDiscard(const std::string& text) override;

private:
    std::FILE* m_out;
};
