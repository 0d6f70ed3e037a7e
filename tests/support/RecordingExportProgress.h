#pragma once

#include "export/CExportProgress.h"

#include <string>
#include <vector>

// Test double: records "show", "progress TEXT PERCENT" and "close" in order. Tests may add their own
// entries (the messages shown, say) to see what came while the display was up.
class RecordingExportProgress : public CExportProgress {
public:
    void Show() override { events.push_back("show"); }
    void SetProgress(const std::string& text, int percent) override {
        events.push_back("progress " + text + " " + std::to_string(percent));
    }
    void Close() override { events.push_back("close"); }

    std::vector<std::string> events;
};
