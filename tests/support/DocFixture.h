#pragma once

#include "support/FixedMemoryGauge.h"
#include "support/ScriptedDialogRunner.h"
#include "support/ScriptedPrompt.h"

#include "doc/CNewAnimationDlg.h"
#include "doc/COrvaneDoc.h"
#include "support/DocFields.h"
#include "framework/CView.h"
#include "framework/CommandIds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A view that records the hints it receives.
class RecordingView : public CView {
public:
    void OnUpdate(int hint) override { hints.push_back(hint); }
    std::vector<int> hints;
};

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> List() const;

private:
    std::string m_path;
};

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A document with scripted prompt and dialogs, plenty of memory and a recording view.
class DocFixture : public ::testing::Test {
protected:
    DocFixture();
    ~DocFixture() override;

    // Runs New through the New Animation dialog with the given size.
    void NewAnimation(int width, int height);
    // Adds frames until there are `count`, each filled with its index, and makes `current` current;
    // the document is then unmodified with an empty history, and the recorded hints and prompts are
    // cleared.
    void MakeFrames(int count, int current);
    // Runs a command as a key press or menu item would: only when its rule enables it.
    bool Run(int id) { return doc.Commands().Execute(id); }
    bool Enabled(int id) const { return doc.Commands().Query(id).enabled; }

    std::uint8_t* Pixels(int frame) { return DocFields(doc).m_frames[frame].GetPixels(); }
    std::vector<std::uint8_t> FrameBytes(int frame) const;

    ScriptedPrompt prompt;
    ScriptedDialogRunner dialogs;
    FixedMemoryGauge memory{std::uint64_t(1) << 40};
    COrvaneDoc doc;
    RecordingView view;
    TempDir dir;
};
