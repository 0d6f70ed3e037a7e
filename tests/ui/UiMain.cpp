// Entry point of the widget tests: one QApplication for all of them, offscreen.
#include "canvas/CTabletInput.h"
#include "shell/GuardedApplication.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    GuardedApplication app(argc, argv); // the program's own application object
    // These machines have no tablet: its notice is tested on its own, not shown in every test.
    CTabletInput::SetNoticeShown(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
