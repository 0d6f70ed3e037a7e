#pragma once

#include "shell/CMainFrameCalls.h"

// A main window that ignores what the views ask of it: the benchmarks measure the views alone.
class NoMainFrame : public CMainFrameCalls {
public:
    void RefreshBrushButtons() override {}
    void CheckBrushButton(int) override {}
    void ForwardOnionKey(int) override {}
    void ShowFrameNumber(int) override {}
    void SetMessageText(const char*) override {}
    void ZoomChanged(int) override {}
};
