#include "ConsolePrompt.h"

void ConsolePrompt::Message(const std::string& text) { std::fprintf(m_out, "%s\n", text.c_str()); }

bool ConsolePrompt::AskYesNo(const std::string& text) {
    std::fprintf(m_out, "%s Yes\n", text.c_str());
    return true;
}

// Nobody to ask: the copy is kept for a run that can.
CPrompt::Answer ConsolePrompt::AskYesNoDiscard(const std::string& text) {
    std::fprintf(m_out, "%s No\n", text.c_str());
    return Answer::No;
}

CPrompt::Answer ConsolePrompt::AskYesNoCancel(const std::string& text) {
    std::fprintf(m_out, "%s Yes\n", text.c_str());
    return Answer::Yes;
}
