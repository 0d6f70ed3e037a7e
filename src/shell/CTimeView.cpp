#include "CTimeView.h"

#include "doc/COrvaneDoc.h"
#include "framework/CommandIds.h"
#include "playback/SoundTrack.h"
#include "shell/CMainFrameCalls.h"

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdint>

namespace {

const QColor kBackground(200, 200, 200);
const QColor kGrid(128, 128, 128);
const QColor kOnionFill(200, 200, 255);
const QColor kMarkerLeft(240, 240, 255);
const QColor kMarkerCentre(30, 30, 255);
const QColor kMarkerRight(0, 0, 40);
const QColor kWaveform(0, 0, 40);

constexpr int kLineStep = 1;
constexpr int kPageStep = 10;

// 13 pixels high with characters 5 pixels wide on average, so three digits fit in a cell.
QFont NumberFont() {
    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::Thin);
    const int average = QFontMetrics(font).averageCharWidth();
    if (average > 0) {
        font.setStretch(std::clamp(100 * 5 / average, 1, 4000));
    }
    return font;
}

QPen SolidPen(const QColor& colour, int width) {
    return QPen(colour, width, Qt::SolidLine, Qt::FlatCap);
}

// Draws the text with its top-left corner at (x, y) on an opaque background box of the font's height.
void TextOut(QPainter& dc, int x, int y, const QString& text, const QColor& background) {
    const QFontMetrics metrics(dc.font());
    dc.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), background);
    dc.drawText(QPoint(x, y + metrics.ascent()), text);
}

} // namespace

CTimeView::CTimeView(COrvaneDoc& doc, CMainFrameCalls& frame, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(doc), m_frame(frame) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumHeight(25);
    // Every paint covers the whole viewport, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    viewport()->setAutoFillBackground(false);

    QScrollBar* bar = horizontalScrollBar();
    bar->setSingleStep(kLineStep);
    bar->setPageStep(kPageStep);
    bar->setRange(0, 0);
    connect(bar, &QAbstractSlider::actionTriggered, this, &CTimeView::OnScrollAction);

    const struct {
        int id;
        int offset;
    } keys[] = {
        {ID_ONION_MINUS4, -4}, {ID_ONION_MINUS3, -3}, {ID_ONION_MINUS2, -2},
        {ID_ONION_MINUS1, -1}, {ID_ONION_CURRENT, 0}, {ID_ONION_PLUS1, 1},
        {ID_ONION_PLUS2, 2},   {ID_ONION_PLUS3, 3},   {ID_ONION_PLUS4, 4},
    };
    for (const auto& key : keys) {
        const int offset = key.offset;
        m_commands.Add(key.id, [this, offset] { m_frame.ForwardOnionKey(offset); });
    }

    m_doc.AddView(this);
}

CTimeView::~CTimeView() {
    m_doc.RemoveView(this);
}

QSize CTimeView::sizeHint() const {
    return QSize(QAbstractScrollArea::sizeHint().width(), 75);
}

void CTimeView::OnUpdate(int hint) {
    if (hint & HINT_TIMELINE) {
        m_nVisibleCells = viewport()->width() / kCellWidth;
        m_nMaxFirst = std::max(m_doc.FrameCount() - m_nVisibleCells, 0);
        // A range of 0 to 0 would hide the thumb; the bar keeps one step of room instead.
        SetScrollRange(m_nMaxFirst == 0 ? 1 : m_nMaxFirst);
        m_frame.ShowFrameNumber(m_doc.CurFrame());
        if (m_doc.CurFrame() != m_nMarkedFrame) {
            ScrollToCurrentFrame();
        }
        viewport()->update();
    } else if (hint & HINT_FRAME_SHOWN) {
        m_frame.ShowFrameNumber(m_doc.CurFrame());
        if (!ScrollToCurrentFrame()) {
            // Only the marker moves: the cells it leaves and enters are painted again.
            viewport()->update(MarkerRect(m_nMarkedFrame));
            viewport()->update(MarkerRect(m_doc.CurFrame()));
        }
    }
    m_nMarkedFrame = m_doc.CurFrame();
}

QRect CTimeView::MarkerRect(int frame) const {
    // The marker's strokes reach one pixel left of its cell and up to the next cell's separator.
    return QRect(kCellWidth * (frame - m_nFirstFrame) - 1, 0, kCellWidth + 2, viewport()->height());
}

bool CTimeView::ScrollToCurrentFrame() {
    const int visible = viewport()->width() / kCellWidth;
    if (visible <= 0) {
        return false;
    }
    const int current = m_doc.CurFrame();
    int first = m_nFirstFrame;
    if (current < first) {
        first = current;
    } else if (current >= first + visible) {
        first = current - visible + 1;
    }
    first = std::clamp(first, 0, std::max(m_doc.FrameCount() - visible, 0));
    if (first == m_nFirstFrame) {
        return false;
    }
    m_nFirstFrame = first;
    QScrollBar* bar = horizontalScrollBar();
    const QSignalBlocker block(bar);
    bar->setValue(m_nFirstFrame);
    viewport()->update();
    return true;
}

void CTimeView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Qt sends this for the view and for its viewport; the viewport's width is the one that counts.
    OnSize(viewport()->width());
}

void CTimeView::OnSize(int width) {
    m_nVisibleCells = width / kCellWidth;
    m_nMaxFirst = std::max(m_doc.FrameCount() - m_nVisibleCells, 1);
    SetScrollRange(m_nMaxFirst);
}

void CTimeView::SetScrollRange(int maximum) {
    QScrollBar* bar = horizontalScrollBar();
    // The bar clamps its own thumb; m_nFirstFrame stays where it is until the user scrolls.
    const QSignalBlocker block(bar);
    bar->setRange(0, maximum);
    bar->update();
}

void CTimeView::OnScrollAction(int action) {
    QScrollBar* bar = horizontalScrollBar();
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        OnHScroll(ScrollCode::LineLeft, 0);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        OnHScroll(ScrollCode::LineRight, 0);
        break;
    case QAbstractSlider::SliderPageStepSub:
        OnHScroll(ScrollCode::PageLeft, 0);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        OnHScroll(ScrollCode::PageRight, 0);
        break;
    case QAbstractSlider::SliderMove:
        OnHScroll(ScrollCode::ThumbTrack, bar->sliderPosition());
        break;
    default:
        // Home and End of the bar, which the view does not follow.
        OnHScroll(ScrollCode::EndScroll, 0);
        break;
    }
}

void CTimeView::OnHScroll(ScrollCode code, int position) {
    int first = m_nFirstFrame;
    bool moved = true;
    switch (code) {
    case ScrollCode::LineLeft:
        first = std::max(first - kLineStep, 0);
        break;
    case ScrollCode::LineRight:
        first = std::min(first + kLineStep, m_nMaxFirst);
        break;
    case ScrollCode::PageLeft:
        first = std::max(first - kPageStep, 0);
        break;
    case ScrollCode::PageRight:
        first = std::min(first + kPageStep, m_nMaxFirst);
        break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack:
        first = std::clamp(position, 0, m_nMaxFirst);
        break;
    case ScrollCode::EndScroll:
        moved = false;
        break;
    }
    if (moved) {
        m_nFirstFrame = first;
        viewport()->update();
    }
    // Inside a scroll bar action the bar then takes this value as its own, so the thumb shows the clamp.
    QScrollBar* bar = horizontalScrollBar();
    const QSignalBlocker block(bar);
    bar->setValue(m_nFirstFrame);
}

void CTimeView::scrollContentsBy(int, int) {}

void CTimeView::paintEvent(QPaintEvent*) {
    QPainter dc(viewport());
    OnDraw(dc);
}

void CTimeView::OnDraw(QPainter& dc) {
    const QImage picture = RenderPicture(viewport()->size());
    if (!picture.isNull()) {
        dc.drawImage(0, 0, picture);
    }
}

QImage CTimeView::RenderPicture(QSize client) const {
    const int w = client.width();
    const int h = client.height();
    if (w <= 0 || h <= 0) {
        return {};
    }
    QImage picture(w, h, QImage::Format_RGB32);
    QPainter dc(&picture);
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.fillRect(QRect(0, 0, w, h), kBackground);

    const QPen thickGrid = SolidPen(kGrid, 2);
    const QPen thinGrid = SolidPen(kGrid, 1);
    dc.setPen(thickGrid);
    dc.drawLine(0, kRulerHeight, w, kRulerHeight);

    dc.setPen(thinGrid);
    dc.setFont(NumberFont());
    const int cells = std::min(m_nVisibleCells, m_doc.FrameCount() - m_nFirstFrame);
    const int onionCount = std::clamp(m_doc.OnionCount(), 0, COrvaneDoc::kOnionSlots);
    for (int i = 0; i < cells; ++i) {
        const int left = kCellWidth * i;
        const int f = m_nFirstFrame + i;
        if (m_doc.OnionSkinOn()) {
            const int* onion = m_doc.OnionFrames();
            if (std::find(onion, onion + onionCount, f) != onion + onionCount) {
                dc.fillRect(QRect(left + 1, 1, 18, 18), kOnionFill);
            }
        }
        dc.setPen(Qt::black);
        TextOut(dc, left + 1, 0, QString::number(f + 1), kBackground);
        dc.setPen(thinGrid);
        dc.drawLine(left, 0, left, h);
    }

    // The marker is drawn even when the current cell is scrolled out of view; the picture clips it.
    const int m = kCellWidth * (m_doc.CurFrame() - m_nFirstFrame) + kCellWidth / 2;
    // Horizontal strokes cover the cell from its own separator at m - 10 to its last column at m + 9,
    // leaving the next cell's separator at m + 10 whole.
    dc.setPen(SolidPen(kMarkerLeft, 1));
    dc.drawLine(m - 1, 0, m - 1, h);
    dc.fillRect(QRect(m - 10, 18, kCellWidth, 1), kMarkerLeft);
    dc.setPen(SolidPen(kMarkerCentre, 1));
    dc.drawLine(m, 0, m, h);
    dc.setPen(SolidPen(kMarkerRight, 1));
    dc.drawLine(m + 1, 0, m + 1, h);
    dc.fillRect(QRect(m - 10, 21, kCellWidth, 1), kMarkerRight);

    // The end line is two pixels wide, reaching into the last cell's last column: drawn after the
    // marker, it stays whole when the last frame is the current one.
    dc.setPen(thickGrid);
    const int end = cells > 0 ? kCellWidth * cells : 0;
    dc.drawLine(end, 0, end, h);

    if (m_doc.Sound().Loaded()) {
        DrawWaveform(dc, w, h);
    }
    return picture;
}

void CTimeView::DrawWaveform(QPainter& dc, int width, int height) const {
    const SoundTrack& sound = m_doc.Sound();
    const std::int64_t rate = sound.GetSoundRate();
    const std::int64_t frameRate = m_doc.FrameRate();
    const std::int64_t bytes = sound.SampleBytes();
    const std::uint8_t* samples = sound.Samples();
    if (width <= 0 || rate <= 0 || frameRate <= 0 || bytes <= 0 || samples == nullptr) {
        return;
    }
    // 64-bit throughout: frame index times sample rate, and sample offset times width, pass 2^31
    // for long tracks in wide windows. The divisions still truncate.
    const std::int64_t a = std::int64_t(m_nFirstFrame) * rate / frameRate;
    std::int64_t b = (std::int64_t(m_nFirstFrame) + m_nVisibleCells) * rate / frameRate;
    const std::int64_t span = b - a;
    // At least every second sample is skipped, so there is about one point per pixel at most.
    const std::int64_t step = std::max<std::int64_t>(span / width, 1) + 1;
    if (a < 0 || a >= bytes || span <= 0) {
        return;
    }
    // The curve keeps its scale and ends early where the sound ends within the visible cells.
    b = std::min(b, bytes);

    QPolygon curve;
    curve.reserve(int(std::min<std::int64_t>((b - a) / step + 2, width + 2)));
    curve << QPoint(0, 0);
    for (std::int64_t p = a; p < b; p += step) {
        const int x = int((p - a) * width / span);
        const int y = int(kRulerHeight + std::int64_t(samples[p]) * (height - kRulerHeight) / 256);
        curve << QPoint(x, y);
    }
    dc.setPen(SolidPen(kWaveform, 1));
    dc.drawPolyline(curve);
}

void CTimeView::mousePressEvent(QMouseEvent* event) {
    // A press picks as a move with the button held does, so a single click chooses a frame. The
    // release picks nothing: a click shows the frame and plays its sound once.
    if (event->button() == Qt::LeftButton && PickFrameAt(*event)) {
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CTimeView::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) && PickFrameAt(*event)) {
        return;
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

bool CTimeView::PickFrameAt(QMouseEvent& event) {
    // Qt keeps sending a held button's events after the pointer leaves; scrubbing stops at the edge.
    const QPoint point = event.position().toPoint();
    if (!viewport()->rect().contains(point)) {
        return false;
    }
    PickFrame(point.x());
    event.accept();
    return true;
}

void CTimeView::PickFrame(int x) {
    if (m_doc.FrameCount() <= 0) {
        return;
    }
    const int f = std::clamp(x / kCellWidth + m_nFirstFrame, 0, m_doc.FrameCount() - 1);
    m_doc.SetCurrentFrame(f);
    // Every pick restarts the frame's sound, also when the frame has not changed.
    m_doc.PlaySoundSpan(f, 1);
    viewport()->repaint();
    m_frame.ShowFrameNumber(f);
    m_doc.UpdateAllViews(HINT_CANVAS);
}
