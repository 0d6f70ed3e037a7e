#include "FakeMainFrame.h"
#include "support/DocFixture.h"

#include "canvas/COrvaneView.h"

#include <QScrollBar>
#include <QTest>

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
    QPoint At(int x, int y) { return canvas->Origin() + QPoint(x, y) - Scroll(); }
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
