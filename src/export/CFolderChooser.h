#pragma once

#include <optional>
#include <string>

// Asks the user for an existing folder. The window shows the "Choose Folder" dialog; tests script it.
class CFolderChooser {
public:
    virtual ~CFolderChooser() = default;
    // The chosen folder ending with "/", or nothing when the chooser is cancelled.
    virtual std::optional<std::string> ChooseFolder() = 0;
};
