/*
 * Starts the whole program inside a temporary folder and drives its start-up with scripted dialog
 * answers. The constructor points both the settings file and the recovery folder into that folder.
 * StartWithNewAnimation queues three answers that InitInstance uses in order, and ShowActive and
 * StartNew need the `frame` it sets. SaveAnimation works apart from the app, on a document with
 * services of its own.
 */
#include "WindowFixture.h"

#include "support/FixedMemoryGauge.h"

#include "canvas/COrvaneView.h"
#include "shell/CMainFrame.h"
#include "shell/StartDlgData.h"

#include <QApplication>
#include <QTest>

#include <cstdint>

// Recovery copies stay in the test's folder too: none of another run is offered, none is left behind.
WindowFixture::WindowFixture() : profile(dir.Path("tamblin.ini")) {
    app.Doc().Recovery().SetFolder(dir.Path("recovery"));
}

ScriptedDialogRunner::Step WindowFixture::NewSize(int width, int height) {
    // If the next dialog shown is not the New Animation dialog, the reference dynamic_cast throws
    // std::bad_cast.
    return [=](CDialogData& data) {
        auto& dlg = dynamic_cast<CNewAnimationDlg&>(data);
        dlg.m_nXDim = width;
        dlg.m_nYDim = height;
        return IDOK;
    };
}

void WindowFixture::StartWithNewAnimation(int width, int height) {
    // The answers are queued in the order InitInstance shows the dialogs, so a different order
    // gives a step to the wrong dialog.
    dialogs.Then([](CDialogData&) { return IDOK; }); // the disclaimer
    dialogs.Then([](CDialogData& data) {
        dynamic_cast<StartDlgData&>(data).m_bNew = true;
        return StartDlgData::kChosenResult;
    });
    dialogs.Then(NewSize(width, height));
    ASSERT_TRUE(app.InitInstance({}));
    frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
}

void WindowFixture::ShowActive() {
    ASSERT_NE(frame, nullptr);
    frame->Canvas()->grab();
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
}

void WindowFixture::StartNew() {
    ASSERT_NO_FATAL_FAILURE(StartWithNewAnimation());
    ShowActive();
}

std::string WindowFixture::SaveAnimation(const std::string& name, int frames, int width, int height) {
    ScriptedPrompt otherPrompt;
    ScriptedDialogRunner otherDialogs;
    // A fixed 4 GiB gauge, so New does not depend on the test machine's free memory.
    FixedMemoryGauge memory(std::uint64_t(1) << 32);
    COrvaneDoc other;
    other.SetServices(otherPrompt, otherDialogs, memory);
    otherDialogs.Then(NewSize(width, height));
    const std::string path = dir.Path(name);
    if (!other.OnNewDocument()) {
        ADD_FAILURE() << "New failed for " << name;
        return path;
    }
    while (other.FrameCount() < frames) {
        other.OnAddFrame();
    }
    other.SetCurrentFrame(0);
    EXPECT_TRUE(other.OnSaveDocument(path));
    return path;
}
