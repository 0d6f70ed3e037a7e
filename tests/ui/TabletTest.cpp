// Pen pressure reaching the brush, with a synthetic stylus: each tablet event is followed by the
// pointer message Qt makes from it, as on a real desktop. And the notice for machines without a tablet.
#include "FakeMainFrame.h"
#include "WindowFixture.h"
#include "support/DocFixture.h"

#include "canvas/COrvaneView.h"
#include "canvas/CTabletInput.h"
#include "shell/CMainFrame.h"
#include "shell/StartDlgData.h"

#include <QApplication>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>

#include <memory>

// Puts a COrvaneView canvas, with a fake main frame, over the fixture's document and feeds it
// synthetic pen and mouse messages; results are read back as the bytes of frame 0.
class Tablet : public DocFixture {
protected:
    // Sizes and shows the canvas, makes a 100 x 80 animation, then paints the view once with
    // grab() before any stroke is sent.
    void Open() {
        canvas = std::make_unique<COrvaneView>(doc, frame);
        canvas->resize(300, 200);
        canvas->show();
        NewAnimation(100, 80);
        canvas->grab();
    }
    // Turns picture coordinates into a viewport position by adding the canvas's Origin; y here
    // still counts down from the top.
    QPoint At(int x, int y) { return canvas->Origin() + QPoint(x, y); }

    // One pointer message from `device`, preceded by its tablet event when the device is a pen.
    void Send(QEvent::Type mouseType, QPoint pos, const QPointingDevice* device, double pressure) {
        QWidget* port = canvas->viewport();
        const Qt::MouseButton button = mouseType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = mouseType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        // Only a stylus gets a tablet event first; any other device sends the pointer message
        // alone.
        if (device->type() == QInputDevice::DeviceType::Stylus) {
            // A press maps to TabletPress and a move to TabletMove; anything else, which here is
            // only a release, maps to TabletRelease.
            const QEvent::Type tabletType = mouseType == QEvent::MouseButtonPress ? QEvent::TabletPress
                                            : mouseType == QEvent::MouseMove   ? QEvent::TabletMove
                                                                                : QEvent::TabletRelease;
            // Pressure is the only non-zero axis. The tablet event reaches the viewport before the
            // mouse message with the same position and buttons.
            QTabletEvent tablet(tabletType, device, pos, port->mapToGlobal(pos), pressure, 0, 0, 0, 0, 0, {}, button,
                                held);
            QApplication::sendEvent(port, &tablet);
        }
        // The pointer message carries `device` as well, so after a pen's tablet event it names the
        // same pen.
        QMouseEvent mouse(mouseType, pos, pos, port->mapToGlobal(pos), button, held, {}, device);
        QApplication::sendEvent(port, &mouse);
    }
    // A press at (20, 30), one move to (60, 45) and a release there make one dab and one straight
    // segment, all at the same pressure.
    void StrokeWith(const QPointingDevice* device, double pressure) {
        Send(QEvent::MouseButtonPress, At(20, 30), device, pressure);
        Send(QEvent::MouseMove, At(60, 45), device, pressure);
        Send(QEvent::MouseButtonRelease, At(60, 45), device, pressure);
    }
    // What the rasteriser paints for that stroke at an intensity, on white.
    std::vector<std::uint8_t> Expected(int intensity) {
        Frame f;
        // The frame is 104 wide although 100 was asked, because New widens the width;
        // FrameBytes(0) is compared with it byte for byte.
        f.Create(104, 80);
        f.Fill(255);
        const Brush& brush = doc.ActiveBrush();
        // Frame rows count upwards: on the 80-row picture, viewport y 30 becomes row 80 - 30 = 50,
        // and y 45 becomes row 35.
        f.Dab(brush, 20, 50, 0, intensity);
        f.Stroke(brush, 20, 50, 60, 35, 0, intensity);
        return {f.GetPixels(), f.GetPixels() + 104 * 80};
    }

    // A stylus with the Pressure capability, which is the kind Detect counts as a tablet, as the
    // second test shows.
    QPointingDevice pen{"test pen", 4242, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2};
    FakeMainFrame frame;
    std::unique_ptr<COrvaneView> canvas;
};

TEST_F(Tablet, WithoutAPenTheNoticeShowsOnceAndTheMousePaintsAtFullIntensity) {
    // The flag is cleared so this test can see the notice. A second view is built while it is
    // still clear, yet the prompt gets the notice only once.
    CTabletInput::SetNoticeShown(false);
    Open();
    COrvaneView second(doc, frame);
    // The flag is set back straight after the views are built, the state UiMain leaves for every
    // other test.
    CTabletInput::SetNoticeShown(true);
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{CTabletInput::kNoTablet});
    EXPECT_FALSE(canvas->TabletOn());
    DocFields(doc).m_nBrush = 8;
    // The primary pointing device is not a stylus, so no tablet event comes before its messages,
    // and its stroke paints at 255 despite the pressure of 0.
    StrokeWith(QPointingDevice::primaryPointingDevice(), 0);
    EXPECT_EQ(FrameBytes(0), Expected(255));
}

TEST_F(Tablet, AnyPressureStylusIsTheTabletWhateverItsName) {
    QPointingDevice mouse("mouse", 1, QInputDevice::DeviceType::Mouse, QPointingDevice::PointerType::Generic,
                          QInputDevice::Capability::Position, 1, 3);
    QPointingDevice flatPen("wacom pen without pressure", 2, QInputDevice::DeviceType::Stylus,
                            QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position, 1, 2);
    CTabletInput::SetNoticeShown(false);
    // Detect takes the device list directly. The mouse has no pressure, and the flat pen is a
    // stylus without the Pressure capability whatever its name says, so only `pen` turns tablet
    // mode on.
    CTabletInput found;
    found.Detect(prompt, {&mouse, &pen});
    EXPECT_TRUE(found.IsOn());
    EXPECT_TRUE(prompt.Shown().empty());
    CTabletInput none;
    none.Detect(prompt, {&mouse, &flatPen});
    CTabletInput::SetNoticeShown(true);
    EXPECT_FALSE(none.IsOn());
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{CTabletInput::kNoTablet});
}

TEST_F(Tablet, PenPressureSetsTheIntensityAndAMouseAfterItPaintsAtFull) {
    Open();
    DocFields(doc).m_nBrush = 8;
    StrokeWith(&pen, 0.4); // 102 of 255
    EXPECT_EQ(FrameBytes(0), Expected(102));

    // Frame 0 is wiped white, so each stroke's result is checked on its own.
    DocFields(doc).m_frames[0].Fill(255);
    StrokeWith(&pen, 0.0); // no pressure, no paint
    EXPECT_EQ(FrameBytes(0), std::vector<std::uint8_t>(104 * 80, 255));

    // A mouse stroke after the pen is back at full intensity, so the pen's last pressure does not
    // carry over.
    StrokeWith(QPointingDevice::primaryPointingDevice(), 0);
    EXPECT_EQ(FrameBytes(0), Expected(255));
}

TEST_F(Tablet, APenMetAfterStartTurnsTabletModeOn) {
    Open();
    // No pen was found at start. The first pen event turns tablet mode on, and its own pressure
    // already sets the intensity.
    EXPECT_FALSE(canvas->TabletOn());
    DocFields(doc).m_nBrush = 8;
    StrokeWith(&pen, 0.4);
    EXPECT_TRUE(canvas->TabletOn());
    EXPECT_EQ(FrameBytes(0), Expected(102));
}

// The whole program on a machine without a tablet: its notice comes on the first start only, since
// the settings file keeps that it was shown.
class TabletNotice : public WindowFixture {
protected:
    // The flag is cleared for each test and set back afterwards, so tests outside this fixture
    // keep it set.
    TabletNotice() { CTabletInput::SetNoticeShown(false); }
    ~TabletNotice() override { CTabletInput::SetNoticeShown(true); }
};

TEST_F(TabletNotice, ComesOnTheFirstStartOnly) {
    ASSERT_NO_FATAL_FAILURE(StartWithNewAnimation());
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{CTabletInput::kNoTablet});
    // The first start writes into the settings file that the notice was shown.
    EXPECT_EQ(profile.GetProfileInt("Settings", "TabletNoticeShown", 0), 1);

    // A later start is a new run of the program with the same settings file.
    CTabletInput::SetNoticeShown(false);
    // A new prompt and dialog runner, with the same files and profile, stand for the second run.
    // The static flag was just cleared as in a new process, so only the settings file can keep the
    // notice from showing.
    ScriptedPrompt laterPrompt;
    ScriptedDialogRunner laterDialogs;
    COrvaneApp later(laterPrompt, laterDialogs, files, profile);
    // This is the same script as StartWithNewAnimation: the disclaimer, then Create New Animation,
    // then a 64 x 48 size.
    laterDialogs.Then([](CDialogData&) { return IDOK; });
    laterDialogs.Then([](CDialogData& data) {
        dynamic_cast<StartDlgData&>(data).m_bNew = true;
        return StartDlgData::kChosenResult;
    });
    laterDialogs.Then(NewSize(64, 48));
    ASSERT_TRUE(later.InitInstance({}));
    EXPECT_TRUE(laterPrompt.Shown().empty());
    // There is still no pen, so tablet mode stays off even though the notice is not shown again.
    EXPECT_FALSE(later.MainFrame()->Canvas()->TabletOn());
}
