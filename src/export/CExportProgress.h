#pragma once

#include <string>
#include <vector>

// The progress display of an export: shown before the first frame, told about every frame, closed when
// the export ends. While it is shown the editor takes no input, so the animation cannot change.
class CExportProgress {
public:
    virtual ~CExportProgress() = default;
    virtual void Show() = 0;
    // "Exporting frame 2 of 3" at 33 percent.
    virtual void SetProgress(const std::string& text, int percent) = 0;
    virtual void Close() = 0;
};

// For a document without a window: shows nothing.
class SilentExportProgress : public CExportProgress {
public:
    void Show() override {}
    void SetProgress(const std::string&, int) override {}
    void Close() override {}
};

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
