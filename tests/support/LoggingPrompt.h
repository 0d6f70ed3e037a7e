#pragma once

#include "support/ScriptedPrompt.h"

#include <string>
#include <vector>

// Test double: a scripted prompt that also writes every message into a record shared with the progress
// display, so their order against the progress shows.
class LoggingPrompt : public ScriptedPrompt {
public:
    explicit LoggingPrompt(std::vector<std::string>& log) : m_log(log) {}
    void Message(const std::string& text) override {
        m_log.push_back("message " + text);
        ScriptedPrompt::Message(text);
    }

private:
    std::vector<std::string>& m_log;
};
