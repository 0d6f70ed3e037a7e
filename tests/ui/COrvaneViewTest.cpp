#include "FakeMainFrame.h"
#include "support/DocFixture.h"

#include "canvas/COrvaneView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

class CanvasView : public DocFixture {
protected:
    // A canvas of `size` showing a new animation of `width` x `height` (New widens the width).
    void Open(int width, int height, QSize size = QSize(400, 300)) {
        canvas = std::make_unique<COrvaneView>(doc, frame);
        canvas->resize(size);
        canvas->SetScreenWidth(1024);
        canvas->show();
        NewAnimation(width, height);
        canvas->grab(); // the first paint does the views' set-up
        view.hints.clear();
    }
    QWidget* Port() { return canvas->viewport(); }
    QPoint Scroll() { return {canvas->horizontalScrollBar()->value(), canvas->verticalScrollBar()->value()}; }
    // Viewport position of picture pixel (x, y).
    QPoint At(int x, int y) { return canvas->Origin() + QPoint(x, y); }
    // Frame pixel at picture column x and picture row y, counted from the top.
    std::uint8_t& PicturePixel(int frameIndex, int x, int y) {
        return Pixels(frameIndex)[(doc.Height() - 1 - y) * doc.Width() + x];
    }
    QRgb Shown(int x, int y) { return canvas->Picture().pixel(x, y); }

    FakeMainFrame frame;
    std::unique_ptr<COrvaneView> canvas;
};

TEST_F(CanvasView, FirstPaintSetsUpPaletteTimelineAndPlaybackSettings) {
    canvas = std::make_unique<COrvaneView>(doc, frame);
    canvas->resize(400, 300);
    canvas->show();
    DocFields(doc).m_nFrameRate = 30;
    DocFields(doc).m_bShowEveryFrame = 1;
    DocFields(doc).m_nBrush = 6;
    NewAnimation(100, 80);
    DocFields(doc).m_bOnionSkin = 1; // set after New: the set-up on the next paint does not clear it again
    EXPECT_EQ(doc.FrameRate(), 25);
    EXPECT_EQ(doc.ShowEveryFrame(), 0);
    EXPECT_EQ(doc.ViewsReady(), 0);
    view.hints.clear();
    canvas->grab();
    EXPECT_EQ(doc.ViewsReady(), 1);
    EXPECT_EQ(frame.refreshes, 1);
    EXPECT_EQ(frame.checked, std::vector<int>{6});
    EXPECT_EQ(view.hints, std::vector<int>{HINT_TIMELINE});
    EXPECT_EQ(canvas->Origin(), QPoint((Port()->width() - 104) / 2, (Port()->height() - 80) / 2));
    canvas->grab();
    EXPECT_EQ(frame.refreshes, 1); // once per animation
}

TEST_F(CanvasView, MouseStrokePaintsExactlyWhatTheRasteriserPaints) {
    Open(100, 80);
    DocFields(doc).m_nBrush = 7;
    const QPoint press = At(20, 30), move = At(60, 45), release = At(70, 10);
    QTest::mousePress(Port(), Qt::LeftButton, {}, press);
    QTest::mouseMove(Port(), move);
    QTest::mouseRelease(Port(), Qt::LeftButton, {}, release);

    Frame expected;
    expected.Create(104, 80);
    expected.Fill(255);
    const Brush& brush = doc.GetBrush(7);
    // Painting points: column as shown, height minus the row counted from the top.
    expected.Dab(brush, 20, 80 - 30, 0, 255);
    expected.Stroke(brush, 20, 50, 60, 35, 0, 255);
    expected.Stroke(brush, 60, 35, 70, 70, 0, 255);
    EXPECT_EQ(FrameBytes(0), std::vector<std::uint8_t>(expected.GetPixels(), expected.GetPixels() + 104 * 80));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.Commands().Query(ID_EDIT_UNDO).enabled);
    // The off-screen picture shows the frame, top row first.
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 104; ++x) {
            const int v = PicturePixel(0, x, y);
            ASSERT_EQ(Shown(x, y), qRgb(v, v, v)) << x << "," << y;
        }
    }
    // And the window shows the picture where the pointer was.
    const QImage screen = Port()->grab().toImage();
    EXPECT_EQ(screen.pixel(At(60, 45)), Shown(60, 45));
    EXPECT_LT(qRed(Shown(60, 45)), 128);
}

TEST_F(CanvasView, EraserStrokesWithTheEraserBrushAndSpaceSwitchesIt) {
    Open(100, 80);
    DocFields(doc).m_brushes[9].Set(25, 100); // hard: erases to white across its middle
    DocFields(doc).m_frames[0].Fill(0);
    doc.UpdateAllViews(HINT_CANVAS);
    ASSERT_TRUE(canvas->Commands().Execute(ID_VIEW_TOGGLE_ERASER));
    EXPECT_EQ(doc.EraserOn(), 1);
    EXPECT_EQ(frame.checked.back(), 9);
    QTest::mouseClick(Port(), Qt::LeftButton, {}, At(50, 40));
    EXPECT_EQ(PicturePixel(0, 50, 40), 255);
    EXPECT_EQ(PicturePixel(0, 10, 40), 0);
    ASSERT_TRUE(canvas->Commands().Execute(ID_VIEW_TOGGLE_ERASER));
    EXPECT_EQ(doc.EraserOn(), 0);
    EXPECT_EQ(frame.checked.back(), 0);
}

TEST_F(CanvasView, LargePictureScrollsAndPaintsUnderThePointer) {
    Open(1000, 800, QSize(300, 200));
    EXPECT_EQ(canvas->Origin(), QPoint(0, 0));
    QScrollBar* h = canvas->horizontalScrollBar();
    QScrollBar* v = canvas->verticalScrollBar();
    EXPECT_EQ(h->maximum(), 1004 - Port()->width());
    EXPECT_EQ(v->maximum(), 800 - Port()->height());
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    DocFields(doc).m_nBrush = 0; // size 2: one pixel, left of the painting point
    const QPoint pointer(Port()->width() - 5, Port()->height() - 5);
    QTest::mouseClick(Port(), Qt::LeftButton, {}, pointer);
    const int x = pointer.x() + h->value();
    const int y = pointer.y() + v->value();
    EXPECT_EQ(x, 1004 - 5);
    EXPECT_EQ(y, 800 - 5);
    EXPECT_EQ(PicturePixel(0, x - 1, y), 190);
    const QImage screen = Port()->grab().toImage();
    EXPECT_EQ(screen.pixel(pointer - QPoint(1, 0)), qRgb(190, 190, 190));
}

TEST_F(CanvasView, PressOnTheTopRowPaintsTheTopRows) {
    Open(100, 80);
    DocFields(doc).m_nBrush = 6; // size 10
    QTest::mouseClick(Port(), Qt::LeftButton, {}, At(50, 0));
    // Painting point row is H, just outside: the dab covers frame rows H - 5 to H - 1, the picture's top rows.
    EXPECT_LT(PicturePixel(0, 50, 0), 255);
    EXPECT_LT(PicturePixel(0, 50, 4), 255);
    EXPECT_EQ(PicturePixel(0, 50, 6), 255);
}

TEST_F(CanvasView, OnionSkinComposesRedAndGreenFromTheProductAndBlueFromTheFrame) {
    Open(8, 4); // 12 x 4
    MakeFrames(3, 1);
    DocFields(doc).m_frames[0].Fill(255);
    DocFields(doc).m_frames[1].Fill(255);
    DocFields(doc).m_frames[2].Fill(255);
    PicturePixel(1, 0, 0) = 0;   // a line of the current frame
    PicturePixel(0, 1, 0) = 0;   // a line of the frame before
    PicturePixel(2, 2, 0) = 100; // a gray line of the frame after
    PicturePixel(1, 3, 0) = 200;
    PicturePixel(0, 3, 0) = 128;
    ASSERT_TRUE(Run(ID_VIEW_ONION_SKIN));
    EXPECT_EQ(Shown(1, 0), qRgb(255, 255, 255)); // list empty: plain gray picture
    doc.ToggleOnionFrame(0);
    doc.ToggleOnionFrame(2);
    EXPECT_EQ(Shown(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(Shown(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(Shown(2, 0), qRgb(100, 100, 255));
    EXPECT_EQ(Shown(3, 0), qRgb(200 * 128 / 255, 200 * 128 / 255, 200));
    EXPECT_EQ(Shown(4, 0), qRgb(255, 255, 255));
}

TEST_F(CanvasView, DigitKeysFlipForAMomentOrEditTheOnionList) {
    Open(8, 4);
    MakeFrames(5, 2);
    doc.UpdateAllViews(HINT_CANVAS);
    ASSERT_TRUE(canvas->Commands().Execute(ID_ONION_PLUS1));
    EXPECT_EQ(Shown(0, 0), qRgb(3, 3, 3)); // frame 3 for a moment
    EXPECT_EQ(doc.CurFrame(), 2);
    ASSERT_TRUE(canvas->Commands().Execute(ID_ONION_PLUS4));
    EXPECT_EQ(Shown(0, 0), qRgb(4, 4, 4)); // past the end: the last frame
    canvas->OnKeyUp();
    QTest::qWait(COrvaneView::kRestoreDelayMs + 200);
    EXPECT_EQ(Shown(0, 0), qRgb(2, 2, 2));

    ASSERT_TRUE(Run(ID_VIEW_ONION_SKIN));
    ASSERT_TRUE(canvas->Commands().Execute(ID_ONION_MINUS1));
    ASSERT_TRUE(canvas->Commands().Execute(ID_ONION_PLUS4)); // frame 6 does not exist
    ASSERT_TRUE(canvas->Commands().Execute(ID_ONION_CURRENT));
    EXPECT_EQ(doc.OnionCount(), 1);
    EXPECT_EQ(doc.OnionFrame(0), 1);
    ASSERT_TRUE(canvas->Commands().Execute(ID_ONION_MINUS1));
    EXPECT_EQ(doc.OnionCount(), 0);
}

TEST_F(CanvasView, CtrlDragScrubsInScreenWidthCells) {
    struct Case {
        int frames;
        int drag;
        int expected;
    };
    // 1024 / 20 = 51 capped to 40 pixels a frame; 1024 / 100 = 10.
    for (const Case c : {Case{20, 85, 12}, Case{20, -39, 10}, Case{100, 95, 19}, Case{20, 2000, 19}, Case{20, -900, 0}}) {
        Open(8, 4);
        MakeFrames(c.frames, 10);
        DocFields(doc).m_bBoxSelect = 1; // Ctrl wins over box mode
        const int boxLeft = doc.BoxLeft();
        QTest::mousePress(Port(), Qt::LeftButton, Qt::ControlModifier, QPoint(100, 10));
        QTest::mouseMove(Port(), QPoint(100 + c.drag, 10));
        QTest::mouseRelease(Port(), Qt::LeftButton, Qt::ControlModifier, QPoint(100 + c.drag, 10));
        EXPECT_EQ(doc.CurFrame(), c.expected) << c.frames << " frames, drag " << c.drag;
        EXPECT_EQ(doc.BoxLeft(), boxLeft);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(view.hints.empty(), c.expected == 10);
        EXPECT_TRUE(std::all_of(view.hints.begin(), view.hints.end(), [](int h) { return h == (HINT_CANVAS | HINT_TIMELINE); }));
    }
}

TEST_F(CanvasView, BoxCornersStopFortyPixelsShortAndTheWholeBoxStaysInside) {
    Open(300, 200);
    ASSERT_TRUE(Run(ID_EDIT_BOX_SELECTION));
    const auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(Port(), Qt::LeftButton, {}, At(from.x(), from.y()));
        QTest::mouseMove(Port(), At(to.x(), to.y()));
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, At(to.x(), to.y()));
    };
    const auto box = [&] { return QRect(QPoint(doc.BoxLeft(), doc.BoxTop()), QPoint(doc.BoxRight(), doc.BoxBottom())); };
    drag({12, 12}, {70, 5}); // top-left corner: left would pass right - 40 and stays; top moves
    EXPECT_EQ(box(), QRect(QPoint(10, 3), QPoint(100, 100)));
    drag({100, 100}, {250, 150}); // bottom-right corner
    EXPECT_EQ(box(), QRect(QPoint(10, 3), QPoint(250, 150)));
    drag({120, 80}, {140, 90}); // inside: the whole box
    EXPECT_EQ(box(), QRect(QPoint(30, 13), QPoint(270, 160)));
    drag({120, 80}, {200, 80}); // right edge would reach 350: nothing moves
    EXPECT_EQ(box(), QRect(QPoint(30, 13), QPoint(270, 160)));
    EXPECT_EQ(FrameBytes(0), std::vector<std::uint8_t>(304 * 200, 255)); // box mode never paints
    EXPECT_FALSE(doc.Commands().Query(ID_EDIT_UNDO).enabled);
    // The dotted outline is drawn on screen, not into the picture.
    const QImage screen = Port()->grab().toImage();
    EXPECT_EQ(Shown(30, 100), qRgb(255, 255, 255));
    bool outline = false;
    for (int y = 13; y < 160; ++y) {
        outline = outline || screen.pixel(At(30, y)) == qRgb(0, 100, 100);
    }
    EXPECT_TRUE(outline);
}

// A canvas with a viewport of exactly 1000 x 800 (no frame, scroll bars never shown but working), so
// that screen positions can be worked out by hand.
class ZoomedCanvas : public CanvasView {
protected:
    void OpenPlain(int width, int height) {
        canvas = std::make_unique<COrvaneView>(doc, frame);
        canvas->setFrameShape(QFrame::NoFrame);
        canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        canvas->resize(1000, 800);
        canvas->SetScreenWidth(1024);
        canvas->show();
        NewAnimation(width, height);
        canvas->grab();
        ASSERT_EQ(Port()->size(), QSize(1000, 800));
    }
    // Sets the view as the menu commands would, from a fresh 100%, unturned view.
    void SetView(int zoom, int angle, bool mirrored, QPoint scroll = {}) {
        canvas->ResetRotation();
        canvas->SetZoom(zoom);
        if (mirrored) {
            canvas->ToggleMirror();
        }
        for (int a = 0; a < angle; a += ViewTransform::kRotationStep) {
            canvas->RotateRight();
        }
        canvas->horizontalScrollBar()->setValue(scroll.x());
        canvas->verticalScrollBar()->setValue(scroll.y());
    }
    void Wheel(QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, Port()->mapToGlobal(at), {}, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Port(), &event);
    }
    QImage Screen() { return Port()->grab().toImage(); }
};

// The positions are worked out by hand: a 104 x 80 picture, centred in the 1000 x 800 pane unless it
// is larger, zoomed, mirrored, then turned clockwise about its centre. Each pointer sits inside picture
// pixel `pixel` as shown on screen.
TEST_F(ZoomedCanvas, PressPaintsThePicturePixelUnderThePointerAtEveryZoomAngleAndScroll) {
    struct Case {
        int zoom, angle;
        bool mirrored;
        QPoint scroll, pointer, pixel;
    };
    const Case cases[] = {
        {100, 0, false, {}, {468, 390}, {20, 30}},   // top-left corner at (448, 360)
        {800, 0, false, {}, {248, 324}, {20, 30}},   // at (84, 80), pixel (20, 30) covers x 244-251, y 320-327
        {25, 0, false, {}, {492, 397}, {20, 28}},    // at (487, 390): 4 pixels per screen pixel, rounded down
        {33, 0, false, {}, {489, 396}, {21, 30}},    // at (482, 386): 7 / 0.33 = 21.2, 10 / 0.33 = 30.3
        {200, 90, false, {}, {519, 337}, {20, 30}},  // the pixel's centre 2 x (-31.5, -9.5) from the middle, turned
        {200, 180, false, {}, {563, 419}, {20, 30}},
        {200, 0, true, {}, {563, 381}, {20, 30}},
        {200, 90, true, {}, {519, 463}, {20, 30}},   // flipped first, then turned
        {200, 15, false, {}, {444, 365}, {20, 30}},  // (-63, -19) turned by 15 degrees: (-55.9, -34.7)
        {1600, 0, false, {600, 480}, {208, 168}, {50, 40}}, // pixel (50, 40) covers x 800-815, y 640-655 less the scroll
    };
    for (const Case& c : cases) {
        OpenPlain(100, 80);
        DocFields(doc).m_nBrush = 6; // size 10
        SetView(c.zoom, c.angle, c.mirrored, c.scroll);
        ASSERT_EQ(canvas->View().Scroll(), c.scroll);
        QTest::mouseClick(Port(), Qt::LeftButton, {}, c.pointer);

        Frame expected;
        expected.Create(104, 80);
        expected.Fill(255);
        const QPoint p(c.pixel.x(), 80 - c.pixel.y());
        expected.Dab(doc.GetBrush(6), p.x(), p.y(), 0, 255);
        expected.Stroke(doc.GetBrush(6), p.x(), p.y(), p.x(), p.y(), 0, 255);
        EXPECT_EQ(FrameBytes(0), std::vector<std::uint8_t>(expected.GetPixels(), expected.GetPixels() + 104 * 80))
            << c.zoom << "% " << c.angle << " degrees" << (c.mirrored ? " mirrored" : "");
        // And the screen shows the dab under the pointer.
        EXPECT_LT(qRed(Screen().pixel(c.pointer)), 255) << c.zoom << "% " << c.angle << " degrees";
    }
}

TEST_F(ZoomedCanvas, BoxHandlesAndDragsAreMeasuredInPicturePixels) {
    OpenPlain(300, 200);
    ASSERT_TRUE(Run(ID_EDIT_BOX_SELECTION));
    const auto box = [&] { return QRect(QPoint(doc.BoxLeft(), doc.BoxTop()), QPoint(doc.BoxRight(), doc.BoxBottom())); };
    const QRect start = box();
    ASSERT_EQ(start.topLeft(), QPoint(10, 10));
    const auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(Port(), Qt::LeftButton, {}, from);
        QTest::mouseMove(Port(), to);
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, to);
    };
    // 400%: the picture's 800 rows fill the pane's height exactly, from the top-left corner. Picture
    // pixel (35, 20) is 35 pixels from the corner: near enough for the handle, though 140 on screen.
    SetView(400, 0, false);
    drag({142, 82}, {182, 122});
    EXPECT_EQ(box(), QRect(QPoint(20, 20), start.bottomRight()));
    // 200% turned 90 degrees: the picture's centre (152, 100) at the pane's; moving the pointer 40 to
    // the left moves 20 down the picture.
    SetView(200, 90, false);
    drag({599, 196}, {559, 196});
    EXPECT_EQ(box(), QRect(QPoint(20, 40), start.bottomRight() + QPoint(0, 20)));
    EXPECT_EQ(FrameBytes(0), std::vector<std::uint8_t>(304 * 200, 255));
}

TEST_F(ZoomedCanvas, CtrlWheelZoomsAboutThePointerAndWheelsScroll) {
    OpenPlain(300, 200);
    SetView(400, 0, false);
    const QPoint pointer(700, 300);
    const QPointF before = canvas->View().ToPicture().map(QPointF(pointer));
    Wheel(pointer, {0, 120}, Qt::ControlModifier);
    EXPECT_EQ(canvas->View().Zoom(), 600);
    const QPointF after = canvas->View().ToPicture().map(QPointF(pointer));
    EXPECT_LT(QLineF(before, after).length(), 0.5 / 6) << "the picture point left the pointer";
    EXPECT_EQ(frame.zooms.back(), 600);
    Wheel(pointer, {0, -120}, Qt::ControlModifier);
    EXPECT_EQ(canvas->View().Zoom(), 400);

    // Plain wheel scrolls down, Shift+wheel sideways, the middle button drags the picture along.
    canvas->horizontalScrollBar()->setValue(100);
    canvas->verticalScrollBar()->setValue(0);
    Wheel(pointer, {0, -120}, {});
    EXPECT_EQ(canvas->View().Scroll(), QPoint(100, 0)); // 800 rows in 800: nothing to scroll
    Wheel(pointer, {0, -120}, Qt::ShiftModifier);
    EXPECT_EQ(canvas->View().Scroll(), QPoint(160, 0));
    QTest::mousePress(Port(), Qt::MiddleButton, {}, pointer);
    QTest::mouseMove(Port(), pointer + QPoint(50, 0));
    QTest::mouseRelease(Port(), Qt::MiddleButton, {}, pointer + QPoint(50, 0));
    EXPECT_EQ(canvas->View().Scroll(), QPoint(110, 0));
    EXPECT_EQ(FrameBytes(0), std::vector<std::uint8_t>(304 * 200, 255));
}

TEST_F(ZoomedCanvas, FitInWindowPicksTheLargestLevelThatFits) {
    struct Case {
        int width, height, zoom;
    };
    const Case cases[] = {{1920, 1080, 50}, {200, 150, 400}, {100, 80, 800}, {4000, 3000, 25}};
    for (const Case& c : cases) {
        OpenPlain(c.width, c.height);
        canvas->FitInWindow();
        EXPECT_EQ(canvas->View().Zoom(), c.zoom) << c.width << "x" << c.height;
    }
}

TEST_F(ZoomedCanvas, BelowActualSizeLinesAreAveragedAboveItPixelsAreSquares) {
    OpenPlain(100, 80);
    for (int y = 0; y < 80; ++y) {
        PicturePixel(0, 41, y) = 0; // a line one pixel wide
    }
    PicturePixel(0, 20, 30) = 0;
    doc.UpdateAllViews(HINT_CANVAS);
    // 25%: the 104 x 80 picture shows as 26 x 20 from (487, 390); columns 40 to 43 make one.
    SetView(25, 0, false);
    QImage screen = Screen();
    EXPECT_EQ(screen.pixel(497, 395), qRgb(191, 191, 191));
    EXPECT_EQ(screen.pixel(498, 395), qRgb(255, 255, 255));
    EXPECT_NE(screen.pixel(486, 395), qRgb(255, 255, 255)); // the margin
    EXPECT_EQ(screen.pixel(512, 409), qRgb(255, 255, 255));
    EXPECT_NE(screen.pixel(513, 409), qRgb(255, 255, 255));
    // A stroke at 25% keeps the averaged picture in step.
    DocFields(doc).m_nBrush = 9;
    QTest::mouseClick(Port(), Qt::LeftButton, {}, {505, 400});
    EXPECT_LT(qRed(Screen().pixel(505, 400)), 200);
    // 400%: from (292, 240); pixel (20, 30) is the square 372-375 by 360-363.
    SetView(400, 0, false);
    screen = Screen();
    for (int y = 359; y <= 364; ++y) {
        for (int x = 371; x <= 376; ++x) {
            const bool inside = x >= 372 && x <= 375 && y >= 360 && y <= 363;
            EXPECT_EQ(screen.pixel(x, y), inside ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
        }
    }
}

TEST_F(ZoomedCanvas, TurningAndMirroringChangeOnlyTheView) {
    OpenPlain(100, 80);
    DocFields(doc).m_nBrush = 6;
    QTest::mouseClick(Port(), Qt::LeftButton, {}, {468, 390});
    const std::vector<std::uint8_t> drawn = FrameBytes(0);
    const QImage picture = canvas->Picture();
    canvas->RotateLeft();
    EXPECT_EQ(canvas->View().Angle(), 345);
    canvas->ToggleMirror();
    canvas->SetZoom(300);
    Screen();
    EXPECT_EQ(FrameBytes(0), drawn);
    EXPECT_EQ(canvas->Picture(), picture); // printing and export read this picture and the frames
    canvas->ResetRotation();
    EXPECT_EQ(canvas->View().Angle(), 0);
    EXPECT_FALSE(canvas->View().Mirrored());
    EXPECT_EQ(canvas->View().Zoom(), 300);
}

// Run by its own test entry with QT_SCALE_FACTOR=2: a screen with two device pixels per pixel. Below
// 100% the picture is averaged straight to device pixels, never reduced further and scaled up again.
TEST_F(ZoomedCanvas, HighDensityScreenGetsItsFullResolution) {
    if (qEnvironmentVariableIsEmpty("TAMBLIN_EXPECT_DPR")) {
        GTEST_SKIP() << "needs QT_SCALE_FACTOR=2 and TAMBLIN_EXPECT_DPR=2";
    }
    OpenPlain(100, 80);
    ASSERT_EQ(Port()->devicePixelRatioF(), 2.0);
    for (int y = 0; y < 80; ++y) {
        PicturePixel(0, 41, y) = 0;
    }
    doc.UpdateAllViews(HINT_CANVAS);
    // 50%: one picture pixel per device pixel. The 52 x 40 picture starts at (474, 380), device
    // pixel (948, 760): the line is device column 989, black and sharp.
    SetView(50, 0, false);
    QImage screen = Screen();
    ASSERT_EQ(screen.size(), QSize(2000, 1600));
    EXPECT_EQ(screen.pixel(989, 770), qRgb(0, 0, 0));
    EXPECT_EQ(screen.pixel(988, 770), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(990, 770), qRgb(255, 255, 255));
    // 25%: two picture pixels per device pixel, averaged: columns 40 and 41 make device column 974 + 20.
    SetView(25, 0, false);
    screen = Screen();
    EXPECT_EQ(screen.pixel(994, 790), qRgb(128, 128, 128));
    EXPECT_EQ(screen.pixel(993, 790), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(995, 790), qRgb(255, 255, 255));
    // 100%: each picture pixel a sharp 2 x 2 square.
    SetView(100, 0, false);
    screen = Screen();
    const int x = 2 * (448 + 41);
    EXPECT_EQ(screen.pixel(x, 800), qRgb(0, 0, 0));
    EXPECT_EQ(screen.pixel(x + 1, 800), qRgb(0, 0, 0));
    EXPECT_EQ(screen.pixel(x - 1, 800), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(x + 2, 800), qRgb(255, 255, 255));
}
