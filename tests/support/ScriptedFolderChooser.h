#pragma once

#include "export/CFolderChooser.h"

#include <deque>
#include <optional>
#include <string>
#include <utility>

// Test double: hands out the scripted folders in order; nothing (a cancel) once they run out.
class ScriptedFolderChooser : public CFolderChooser {
public:
    void Then(std::optional<std::string> folder) { m_folders.push_back(std::move(folder)); }
    std::optional<std::string> ChooseFolder() override {
        ++m_nShown;
        if (m_folders.empty()) {
            return std::nullopt;
        }
        std::optional<std::string> folder = std::move(m_folders.front());
        m_folders.pop_front();
        return folder;
    }
    int Shown() const { return m_nShown; }

private:
    std::deque<std::optional<std::string>> m_folders;
    int m_nShown = 0;
};
