/*
 * Stands in for the file chooser with scripted answers. Open, save and audio requests all draw
 * from one queue of optional paths through Next, so they are answered in the order the test queued
 * them, whatever the kind of request. An empty entry, or the end of the queue, reads as a cancel.
 * Import lists come from a queue of their own. Counters and the last suggested save name let a
 * test check what was asked.
 */
#pragma once

#include "framework/CFileChooser.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Test double: hands out the scripted paths in order; nothing (a cancel) once they run out.
class ScriptedFileChooser : public CFileChooser {
public:
    void Then(std::optional<std::string> path) { m_paths.push_back(std::move(path)); }
    std::optional<std::string> ChooseOpenPath(const std::string&) override { return Next(); }
    std::optional<std::string> ChooseSavePath(const std::string& suggested, const std::string&) override {
        m_suggested = suggested;
        return Next();
    }
    std::optional<std::string> ChooseAudioPath() override {
        ++m_audioAsked;
        return Next();
    }
    // Import takes a list: the next scripted list, or none (a cancel).
    void ThenImport(std::vector<std::string> paths) { m_imports.push_back(std::move(paths)); }
    std::vector<std::string> ChooseImportPaths() override {
        // Past the last scripted list it returns an empty list, the cancel; unlike the other
        // requests, this one does not add to m_asked.
        return m_nextImport < m_imports.size() ? m_imports[m_nextImport++] : std::vector<std::string>{};
    }
    int Asked() const { return m_asked; }
    int AudioAsked() const { return m_audioAsked; }
    const std::string& Suggested() const { return m_suggested; }

private:
    std::optional<std::string> Next() {
        ++m_asked;
        if (m_next >= m_paths.size()) {
            return std::nullopt;
        }
        return m_paths[m_next++];
    }
    std::vector<std::optional<std::string>> m_paths;
    std::size_t m_next = 0;
    std::vector<std::vector<std::string>> m_imports;
    std::size_t m_nextImport = 0;
    int m_asked = 0;
    int m_audioAsked = 0;
    std::string m_suggested;
};
