#pragma once

#include "framework/CDialogRunner.h"

#include <string>
#include <vector>

// The start dialog's data: the recent files to offer, and what the user chose to do.
class StartDlgData : public CDialogData {
public:
    static constexpr int IDD = 131;
    int DialogId() const override { return IDD; }
    // Both buttons end the dialog with this result; Esc ends it with IDCANCEL and neither flag set.
    static constexpr int kChosenResult = 0;

    // In: the recent files, newest first.
    std::vector<std::string> m_recentFiles;

    // Out: "Create New Animation" was chosen.
    bool m_bNew = false;
    // Out: "Open Existing Animation" was chosen, with the selected recent file or an empty path.
    bool m_bOpen = false;
    std::string m_strPath;
};
