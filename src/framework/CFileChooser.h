#pragma once

#include <optional>
#include <string>
#include <vector>

// The file dialogs for opening and saving documents and for choosing a sound track. Tests script the
// chosen paths.
class CFileChooser {
public:
    virtual ~CFileChooser() = default;
    // The file to open, or nothing when the dialog is cancelled.
    virtual std::optional<std::string> ChooseOpenPath(const std::string& filter) = 0;
    // The file to save to, starting from `suggested`, or nothing when cancelled.
    virtual std::optional<std::string> ChooseSavePath(const std::string& suggested, const std::string& filter) = 0;
    // The WAV file to load as the sound track, or nothing when cancelled.
    virtual std::optional<std::string> ChooseAudioPath() = 0;
    // The pictures or the video to import, in the order chosen; empty when cancelled.
    virtual std::vector<std::string> ChooseImportPaths() = 0;
};
