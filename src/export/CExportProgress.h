#pragma once

#include <string>

// The progress display of an export: shown before the first frame, told about every frame, closed when
// the export ends. While it is shown the editor takes no input but the request to cancel, so the
// animation cannot change.
class CExportProgress {
public:
    virtual ~CExportProgress() = default;
    virtual void Show() = 0;
    // "Exporting frame 2 of 3" at 33 percent.
    virtual void SetProgress(const std::string& text, int percent) = 0;
    virtual void Close() = 0;
    // Whether the user has asked to stop the export since it was shown; the export asks after every
    // frame. A display without a way to ask never does.
    virtual bool CancelRequested() const { return false; }
};

// For a document without a window: shows nothing.
class SilentExportProgress : public CExportProgress {
public:
    void Show() override {}
    void SetProgress(const std::string&, int) override {}
    void Close() override {}
};
