#pragma once

#include "support/DocFixture.h"
#include "support/ScriptedDialogRunner.h"
#include "support/ScriptedFileChooser.h"
#include "support/ScriptedPrompt.h"

#include "framework/CProfile.h"
#include "shell/COrvaneApp.h"

#include <gtest/gtest.h>

#include <string>

class CMainFrame;

// The whole program as a user starts it, with scripted dialogs, prompts and file choosers and a
// settings file of its own in a temporary folder.
class WindowFixture : public ::testing::Test {
protected:
    WindowFixture();

    // Starts the program on a new animation: accepts the disclaimer, picks "Create New Animation" in
    // the start dialog and gives New the size `width` x `height`. Sets `frame` to the main window.
    void StartWithNewAnimation(int width = 64, int height = 48);
    // Paints the main window once and makes it the active window: keys reach the window's shortcuts only
    // while it is active.
    void ShowActive();
    // Both: the program started on a new 64 x 48 animation, its window ready for keys.
    void StartNew();

    // Saves an animation of `frames` blank frames of `width` x `height` (New widens the width) to
    // `name` in the test's folder through a document of its own; returns the file's path.
    std::string SaveAnimation(const std::string& name, int frames, int width = 64, int height = 48);

    // A dialog step that answers the New Animation dialog with the given size.
    static ScriptedDialogRunner::Step NewSize(int width, int height);

    TempDir dir;
    CProfile profile;
    ScriptedPrompt prompt;
    ScriptedDialogRunner dialogs;
    ScriptedFileChooser files;
    COrvaneApp app{prompt, dialogs, files, profile};
    CMainFrame* frame = nullptr;
};
