#pragma once

#include "export/CExportProgress.h"

#include <string>
#include <vector>

// Test double: records "show", "progress TEXT PERCENT" and "close" in order. Tests may add their own
// entries (the messages shown, say) to see what came while the display was up. With `cancelAfterFrame`
// set to k, the user asks to cancel while the k-th frame of an export is written.
class RecordingExportProgress : public CExportProgress {
public:
    void Show() override {
        events.push_back("show");
        m_nFrames = 0;
    }
    void SetProgress(const std::string& text, int percent) override {
        events.push_back("progress " + text + " " + std::to_string(percent));
        ++m_nFrames;
    }
    void Close() override { events.push_back("close"); }
    bool CancelRequested() const override { return cancelAfterFrame > 0 && m_nFrames >= cancelAfterFrame; }

    std::vector<std::string> events;
    int cancelAfterFrame = 0;

private:
    int m_nFrames = 0;
};
