#include "ConsolePrompt.h"

void ConsolePrompt::Message(const std::string& text) { std::fprintf(m_out, "%s\n", text.c_str()); }

bool ConsolePrompt::AskYesNo(const std::string& text) {
    std::fprintf(m_out, "%s Yes\n", text.c_str());
    return true;
}

CPrompt::Answer ConsolePrompt::AskYesNoCancel(const std::string& text) {
    std::fprintf(m_out, "%s Yes\n", text.c_str());
    return Answer::Yes;
}
