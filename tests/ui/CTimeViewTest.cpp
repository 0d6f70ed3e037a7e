// The timeline strip: cells, onion tint, marker, waveform, picking frames, scrolling and digit keys.
#include "shell/CTimeView.h"

#include "FakeMainFrame.h"
#include "support/DocFixture.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <cstring>
#include <memory>
#include <vector>

namespace {

const QColor kBackground(200, 200, 200);
const QColor kGrid(128, 128, 128);
const QColor kOnionFill(200, 200, 255);
const QColor kWave(0, 0, 40);

class TimeViewTest : public DocFixture {
protected:
    // An animation of `frames` frames and a shown timeline whose client area is `width` wide.
    void Make(int frames, int current, int width = 200, int height = 75) {
        NewAnimation(40, 30);
        MakeFrames(frames, current);
        time = std::make_unique<CTimeView>(doc, frame, nullptr);
        time->resize(width, height);
        time->show();
        ASSERT_EQ(time->viewport()->width(), width);
        view.hints.clear();
    }

    QImage Picture() const { return time->viewport()->grab().toImage(); }
    int ClientHeight() const { return time->viewport()->height(); }
    QScrollBar* Bar() const { return time->horizontalScrollBar(); }

    // Columns of cell i that hold text pixels in the number row.
    static int TextColumns(const QImage& picture, int cell) {
        int columns = 0;
        for (int x = 20 * cell + 1; x < 20 * cell + 20; ++x) {
            for (int y = 0; y < 18; ++y) {
                if (picture.pixelColor(x, y) != kBackground) {
                    ++columns;
                    break;
                }
            }
        }
        return columns;
    }

    // Waveform-coloured pixels below the ruler from column `fromX` on.
    static int WavePixels(const QImage& picture, int fromX) {
        int count = 0;
        for (int y = 23; y < picture.height(); ++y) {
            for (int x = fromX; x < picture.width(); ++x) {
                count += picture.pixelColor(x, y) == kWave;
            }
        }
        return count;
    }

    // A loaded 8-bit track at `rate` samples per second with every sample set to `value`.
    void LoadSound(int rate, int bytes, std::uint8_t value) {
        std::uint8_t format[16] = {};
        for (int i = 0; i < 4; ++i) {
            format[4 + i] = std::uint8_t(unsigned(rate) >> (8 * i));
        }
        const std::vector<std::uint8_t> samples(bytes, value);
        ASSERT_TRUE(DocFields(doc).m_sound.Install(format, sizeof format, samples.data(), bytes));
    }

    FakeMainFrame frame;
    std::unique_ptr<CTimeView> time;
};

TEST_F(TimeViewTest, CellsAreNumberedFromOneAndStopAtTheLastFrameWithTheEndLine) {
    Make(11, 0, 300); // 15 cells fit, 11 frames
    const QImage picture = Picture();
    const int y = 40; // below the ruler, clear of the marker's short strokes

    for (int cell = 1; cell < 11; ++cell) {
        EXPECT_EQ(picture.pixelColor(20 * cell, y), kGrid) << "separator of cell " << cell;
        EXPECT_GT(TextColumns(picture, cell), 0) << "number in cell " << cell;
    }
    // Cells 8 and 9 hold frames 8 and 9, shown as "9" and "10".
    EXPECT_GT(TextColumns(picture, 9), TextColumns(picture, 8));

    EXPECT_EQ(picture.pixelColor(219, y), kGrid);
    EXPECT_EQ(picture.pixelColor(220, y), kGrid);
    EXPECT_EQ(picture.pixelColor(221, y), kBackground);
    EXPECT_EQ(picture.pixelColor(240, y), kBackground) << "no separator after the end line";
    for (int cell = 11; cell < 15; ++cell) {
        EXPECT_EQ(TextColumns(picture, cell), 0) << "cell " << cell;
        EXPECT_EQ(picture.pixelColor(20 * cell + 10, y), kBackground) << "cell " << cell;
    }
    EXPECT_EQ(picture.pixelColor(150, 20), kGrid) << "ruler";
}

TEST_F(TimeViewTest, ScrolledPastTheLastFrameShowsOnlyTheEndLineAtTheLeft) {
    Make(30, 0);
    time->OnHScroll(CTimeView::ScrollCode::ThumbTrack, 20);
    // Frames deleted behind the view's back: m_nFirstFrame is now beyond the animation. The current
    // frame stays, so the view does not scroll to it.
    DocFields(doc).m_nFrameCount = 5;
    doc.UpdateAllViews(HINT_TIMELINE);
    ASSERT_EQ(time->m_nFirstFrame, 20);

    const QImage picture = Picture();
    EXPECT_EQ(picture.pixelColor(0, 40), kGrid);
    for (int cell = 0; cell < 10; ++cell) {
        EXPECT_EQ(TextColumns(picture, cell), 0) << "cell " << cell;
    }
    EXPECT_EQ(picture.pixelColor(20, 40), kBackground);
}

TEST_F(TimeViewTest, OnionFramesAreTintedOnlyInOnionMode) {
    Make(5, 0);
    DocFields(doc).m_anOnionFrames[0] = 1;
    DocFields(doc).m_anOnionFrames[1] = 3; // beyond the list's length
    DocFields(doc).m_nOnionCount = 1;
    const QPoint inCell1(37, 17);
    const QPoint inCell3(77, 17);

    EXPECT_EQ(Picture().pixelColor(inCell1), kBackground);

    DocFields(doc).m_bOnionSkin = 1;
    time->viewport()->update();
    const QImage picture = Picture();
    EXPECT_EQ(picture.pixelColor(inCell1), kOnionFill);
    EXPECT_EQ(picture.pixelColor(inCell3), kBackground);
}

TEST_F(TimeViewTest, CurrentFrameMarkerSitsOnTheCurrentCell) {
    struct Case {
        int first;
        int current;
        int centre;
    };
    for (const Case c : {Case{0, 3, 70}, Case{2, 3, 30}, Case{5, 14, 190}}) {
        Make(30, c.current);
        time->OnHScroll(CTimeView::ScrollCode::ThumbPosition, c.first);
        const QImage picture = Picture();
        const int m = c.centre;
        const int low = ClientHeight() - 1;
        EXPECT_EQ(picture.pixelColor(m - 1, 40), QColor(240, 240, 255)) << m;
        EXPECT_EQ(picture.pixelColor(m, 40), QColor(30, 30, 255)) << m;
        EXPECT_EQ(picture.pixelColor(m + 1, low), QColor(0, 0, 40)) << m;
        EXPECT_EQ(picture.pixelColor(m - 10, 18), QColor(240, 240, 255)) << m;
        EXPECT_EQ(picture.pixelColor(m - 9, 21), QColor(0, 0, 40)) << m;
        EXPECT_EQ(picture.pixelColor(m + 3, 40), kBackground) << m;
    }
}

// The short strokes on rows 18 and 21 run to the cell's last column; the line after the cell stays whole,
// be it the next cell's separator or the two-pixel end line after the last frame.
TEST_F(TimeViewTest, MarkerStrokesReachTheLastColumnOfTheCell) {
    struct Case {
        int frames;
        int current;
        int strokeEnd; // the strokes' last pixel: the cell's last column not under a line
    };
    for (const Case c : {Case{30, 3, 79}, Case{5, 4, 98}}) {
        Make(c.frames, c.current);
        const QImage picture = Picture();
        EXPECT_EQ(picture.pixelColor(c.strokeEnd, 18), QColor(240, 240, 255)) << c.current;
        EXPECT_EQ(picture.pixelColor(c.strokeEnd, 21), QColor(0, 0, 40)) << c.current;
        for (int x = c.strokeEnd + 1; x <= 100 && picture.pixelColor(x, 40) == kGrid; ++x) {
            EXPECT_EQ(picture.pixelColor(x, 18), kGrid) << x;
            EXPECT_EQ(picture.pixelColor(x, 21), kGrid) << x;
        }
        EXPECT_EQ(picture.pixelColor(c.strokeEnd + 1, 40), kGrid) << "a line follows the cell";
    }
}

TEST_F(TimeViewTest, ClickingAndDraggingPicksClampedFrames) {
    Make(5, 0); // 10 cells, 5 frames
    QWidget* client = time->viewport();

    // A click picks once, on the press: the canvas is rebuilt once.
    QTest::mouseClick(client, Qt::LeftButton, {}, QPoint(45, 30));
    EXPECT_EQ(doc.CurFrame(), 2);
    EXPECT_EQ(frame.frameNumbers, std::vector<int>{2});
    EXPECT_EQ(view.hints, std::vector<int>{HINT_CANVAS});
    EXPECT_EQ(Picture().pixelColor(50, 40), QColor(30, 30, 255)) << "repainted at once";

    frame.frameNumbers.clear();
    QTest::mousePress(client, Qt::LeftButton, {}, QPoint(5, 30));
    QTest::mouseMove(client, QPoint(65, 30));
    QTest::mouseMove(client, QPoint(190, 30)); // right of the last cell
    QTest::mouseMove(client, QPoint(-30, 30)); // outside the view: scrubbing has stopped
    QTest::mouseRelease(client, Qt::LeftButton, {}, QPoint(190, 30));
    EXPECT_EQ(frame.frameNumbers, (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(doc.CurFrame(), 4);

    // Scrolled one cell on, the leftmost cell is frame 1.
    time->OnHScroll(CTimeView::ScrollCode::LineRight, 0);
    ASSERT_EQ(time->m_nFirstFrame, 1);
    frame.frameNumbers.clear();
    QTest::mouseClick(client, Qt::LeftButton, {}, QPoint(0, 30));
    EXPECT_EQ(frame.frameNumbers, std::vector<int>{1});

    // Moves without the left button and other buttons pick nothing.
    frame.frameNumbers.clear();
    QTest::mouseMove(client, QPoint(25, 30));
    QTest::mouseClick(client, Qt::RightButton, {}, QPoint(25, 30));
    EXPECT_TRUE(frame.frameNumbers.empty());
    EXPECT_EQ(doc.CurFrame(), 1);
}

TEST_F(TimeViewTest, ScrollCodesMoveTheFirstFrameWithinRange) {
    Make(30, 0); // 10 cells: the first frame goes from 0 to 20
    ASSERT_EQ(time->m_nMaxFirst, 20);
    using A = QAbstractSlider::SliderAction;
    struct Step {
        A action;
        int expected;
    };
    const Step steps[] = {
        {A::SliderSingleStepSub, 0}, {A::SliderSingleStepAdd, 1},  {A::SliderPageStepAdd, 11},
        {A::SliderPageStepAdd, 20},  {A::SliderSingleStepAdd, 20}, {A::SliderPageStepSub, 10},
        {A::SliderToMinimum, 10},    {A::SliderPageStepSub, 0},    {A::SliderPageStepSub, 0},
    };
    for (const Step& step : steps) {
        Bar()->triggerAction(step.action);
        EXPECT_EQ(time->m_nFirstFrame, step.expected) << "action " << step.action;
        EXPECT_EQ(Bar()->value(), time->m_nFirstFrame);
    }

    Bar()->setSliderPosition(7); // thumb tracking
    EXPECT_EQ(time->m_nFirstFrame, 7);
    time->OnHScroll(CTimeView::ScrollCode::ThumbPosition, 99);
    EXPECT_EQ(time->m_nFirstFrame, 20);
    time->OnHScroll(CTimeView::ScrollCode::ThumbTrack, -5);
    EXPECT_EQ(time->m_nFirstFrame, 0);
}

TEST_F(TimeViewTest, ResizeLeavesOneCellOfScrollButAnUpdateNone) {
    Make(3, 1); // 10 cells, 3 frames
    EXPECT_EQ(time->m_nVisibleCells, 10);
    EXPECT_EQ(time->m_nMaxFirst, 1);
    EXPECT_EQ(Bar()->maximum(), 1);

    time->resize(40, 75);
    EXPECT_EQ(time->m_nVisibleCells, 2);
    EXPECT_EQ(time->m_nMaxFirst, 1);
    time->resize(200, 75);

    doc.UpdateAllViews(HINT_CANVAS);
    EXPECT_EQ(time->m_nMaxFirst, 1) << "the canvas hint is not the timeline's";
    EXPECT_TRUE(frame.frameNumbers.empty());

    doc.UpdateAllViews(HINT_CANVAS | HINT_TIMELINE);
    EXPECT_EQ(time->m_nMaxFirst, 0);
    EXPECT_EQ(Bar()->maximum(), 1) << "the bar keeps its thumb";
    EXPECT_EQ(frame.frameNumbers, std::vector<int>{1});

    Bar()->setSliderPosition(1);
    EXPECT_EQ(time->m_nFirstFrame, 0);
    EXPECT_EQ(Bar()->value(), 0);
    Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(time->m_nFirstFrame, 0);

    DocFields(doc).m_nFrameCount = 25;
    doc.UpdateAllViews(HINT_TIMELINE);
    EXPECT_EQ(time->m_nMaxFirst, 15);
    EXPECT_EQ(Bar()->maximum(), 15);
}

TEST_F(TimeViewTest, WaveformIsDrawnBelowTheRulerAndEndsWithTheSound) {
    Make(10, 0); // 10 cells over 200 pixels
    EXPECT_EQ(WavePixels(Picture(), 30), 0) << "no sound loaded";

    // 8000 Hz at 25 frames per second: 320 samples a cell, 3200 for the view.
    LoadSound(8000, 3200, 255);
    time->viewport()->update();
    QImage picture = Picture();
    const int bottom = 20 + 255 * (ClientHeight() - 20) / 256;
    EXPECT_EQ(picture.pixelColor(100, bottom), kWave);
    EXPECT_EQ(picture.pixelColor(190, bottom), kWave);

    // Half a view of sound: the curve keeps its scale and stops halfway.
    LoadSound(8000, 1600, 255);
    time->viewport()->update();
    picture = Picture();
    EXPECT_EQ(picture.pixelColor(90, bottom), kWave);
    EXPECT_EQ(WavePixels(picture, 102), 0);
}

TEST_F(TimeViewTest, WaveformOfALongTrackInAWideViewDoesNotOverflow) {
    // 50 cells at 2 MHz and 25 frames per second: 4,000,000 samples across 1000 pixels, so the
    // sample offset times the width passes 2^31 in the right half.
    Make(60, 0, 1000);
    LoadSound(2000000, 4000000, 255);
    time->viewport()->update();
    const QImage picture = Picture();
    const int bottom = 20 + 255 * (ClientHeight() - 20) / 256;
    EXPECT_EQ(picture.pixelColor(900, bottom), kWave);
    EXPECT_EQ(picture.pixelColor(990, bottom), kWave);
}

TEST_F(TimeViewTest, DegenerateSoundAndSizesPaintWithoutWaveform) {
    struct Case {
        int frameRate;
        int sampleRate;
    };
    for (const Case c : {Case{0, 8000}, Case{25, 0}, Case{25, -5}}) {
        Make(10, 0);
        LoadSound(c.sampleRate, 3200, 255);
        DocFields(doc).m_nFrameRate = c.frameRate;
        time->viewport()->update();
        EXPECT_EQ(WavePixels(Picture(), 30), 0) << c.frameRate << " " << c.sampleRate;
    }

    EXPECT_TRUE(time->RenderPicture(QSize(0, 50)).isNull());
    time->resize(0, 75);
    EXPECT_EQ(time->m_nVisibleCells, 0);
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter dc(&target);
    time->OnDraw(dc);
    dc.end();
    EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(TimeViewTest, DigitCommandsForwardTheirOnionOffsets) {
    Make(5, 2);
    const int ids[] = {ID_ONION_MINUS4, ID_ONION_MINUS3, ID_ONION_MINUS2, ID_ONION_MINUS1, ID_ONION_CURRENT,
                       ID_ONION_PLUS1,  ID_ONION_PLUS2,  ID_ONION_PLUS3,  ID_ONION_PLUS4};
    for (int id : ids) {
        EXPECT_TRUE(time->Commands().Execute(id)) << id;
    }
    EXPECT_EQ(frame.onionKeys, (std::vector<int>{-4, -3, -2, -1, 0, 1, 2, 3, 4}));
    EXPECT_FALSE(time->Commands().Has(ID_FRAME_PLAY));
}

} // namespace

// Whenever the current frame changes the strip scrolls as little as shows its cell; the marker is then
// drawn there (blue centre line in the middle of the cell).
TEST_F(TimeViewTest, ScrollsToShowTheCurrentFrame) {
    Make(499, 0); // ten cells in view
    const QColor kMarkerCentre(30, 30, 255);
    ASSERT_TRUE(Run(ID_FRAME_LAST));
    EXPECT_EQ(time->m_nFirstFrame, 489);
    EXPECT_EQ(Bar()->value(), 489);
    EXPECT_EQ(Picture().pixelColor(20 * 9 + 10, 40), kMarkerCentre);
    ASSERT_TRUE(Run(ID_FRAME_PREVIOUS)); // still in view: no scrolling
    EXPECT_EQ(time->m_nFirstFrame, 489);
    doc.SetCurrentFrame(100);
    doc.UpdateAllViews(HINT_CANVAS | HINT_FRAME_SHOWN); // a frame shown by playback
    EXPECT_EQ(time->m_nFirstFrame, 100);
    EXPECT_EQ(Picture().pixelColor(10, 40), kMarkerCentre);
    ASSERT_TRUE(Run(ID_FRAME_FIRST));
    EXPECT_EQ(time->m_nFirstFrame, 0);
}
