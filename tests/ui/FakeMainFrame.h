/*
 * Stands in for the main window in tests: each call a view makes is counted or appended, in call
 * order, to a public field, so a test can check afterwards what was asked.
 */
#pragma once

#include "shell/CMainFrameCalls.h"

#include <string>
#include <vector>

// Records what the views ask of the main window.
class FakeMainFrame : public CMainFrameCalls {
public:
    void RefreshBrushButtons() override { ++refreshes; }
    void CheckBrushButton(int n) override { checked.push_back(n); }
    void ForwardOnionKey(int offset) override { onionKeys.push_back(offset); }
    void ShowFrameNumber(int frame) override { frameNumbers.push_back(frame); }
    // Builds a std::string from the text, so the record does not depend on the caller's buffer
    // staying alive.
    void SetMessageText(const char* text) override { messages.emplace_back(text); }
    void ZoomChanged(int percent) override { zooms.push_back(percent); }

    int refreshes = 0;
    std::vector<int> checked;
    std::vector<int> onionKeys;
    std::vector<int> frameNumbers;
    std::vector<std::string> messages;
    std::vector<int> zooms;
};
