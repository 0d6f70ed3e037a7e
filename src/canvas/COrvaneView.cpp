#include "COrvaneView.h"

#include "doc/COrvaneDoc.h"
#include "framework/CommandIds.h"
#include "shell/CMainFrameCalls.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTabletEvent>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The dotted outline of the selection box.
const QColor kBoxColour(0, 100, 100);

constexpr int kMaxScrubCell = 40;

} // namespace

COrvaneView::COrvaneView(COrvaneDoc& doc, CMainFrameCalls& frame, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(doc), m_frame(frame) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_restoreTimer.setSingleShot(true);
    m_restoreTimer.setInterval(kRestoreDelayMs);
    connect(&m_restoreTimer, &QTimer::timeout, this, [this] { OnTimer(kRestoreTimer); });
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_nScreenWidth = screen->size().width();
    }

    m_tablet.Detect(m_doc.Prompt());

    m_commands.Add(ID_VIEW_TOGGLE_ERASER, [this] { OnToggleEraser(); });
    const std::pair<int, int> onionKeys[] = {
        {ID_ONION_MINUS4, -4}, {ID_ONION_MINUS3, -3}, {ID_ONION_MINUS2, -2}, {ID_ONION_MINUS1, -1}, {ID_ONION_CURRENT, 0},
        {ID_ONION_PLUS1, 1},   {ID_ONION_PLUS2, 2},   {ID_ONION_PLUS3, 3},   {ID_ONION_PLUS4, 4},
    };
    for (const auto& [id, offset] : onionKeys) {
        m_commands.Add(id, [this, offset = offset] { OnOnionKey(offset); });
    }
    m_doc.AddView(this);
}

COrvaneView::~COrvaneView() { m_doc.RemoveView(this); }

QPoint COrvaneView::ScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QPoint COrvaneView::PaintingPoint(int vx, int vy) const {
    const QPoint s = ScrollPosition();
    // H minus the row counted from the top, not H - 1 minus it: with the dab's half-open square this
    // centres the dab's pixels on the pointer in both directions.
    return {vx + s.x(), m_doc.Height() - (vy + s.y())};
}

QRect COrvaneView::ToViewport(const QRect& picture) const {
    return picture.translated(QPoint(m_nOriginX, m_nOriginY) - ScrollPosition());
}

void COrvaneView::ComputeOrigin() {
    const QSize client = viewport()->size();
    m_nOriginX = std::max(0, (client.width() - m_doc.Width()) / 2);
    m_nOriginY = std::max(0, (client.height() - m_doc.Height()) / 2);
}

void COrvaneView::UpdateScrollRanges() {
    const QSize client = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, std::max(0, m_doc.Width() - client.width()));
    v->setRange(0, std::max(0, m_doc.Height() - client.height()));
    h->setPageStep(std::max(1, m_doc.Width() / 10));
    v->setPageStep(std::max(1, m_doc.Height() / 10));
    h->setSingleStep(1);
    v->setSingleStep(1);
    ComputeOrigin();
}

int COrvaneView::ReadIntensity() {
    // Every pointer message reads the tablet, also without a button held; a mouse paints at 255.
    const int pressure = m_tablet.ReadTabletPressure(m_pEventDevice, *this);
    return pressure >= 0 ? pressure : 255;
}

bool COrvaneView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        // Only the pressure is taken; left unaccepted, the event comes back as the ordinary pointer
        // message that places the dab.
        m_tablet.OnTabletEvent(*static_cast<QTabletEvent*>(event));
        event->ignore();
        return false;
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

void COrvaneView::OnUpdate(int hint) {
    if (!m_doc.ViewsReady()) {
        UpdateScrollRanges();
        m_doc.ResetViewSettings();
        m_bScrubbing = 0;
    }
    if (hint & HINT_CANVAS) {
        RenderFrame(m_doc.CurFrame());
        viewport()->update();
    }
}

void COrvaneView::Compose(int frame, int left, int top, int right, int bottom) {
    const int width = m_doc.Width();
    const int height = m_doc.Height();
    const std::uint8_t* pixels = m_doc.GetFrame(frame).GetPixels();
    if (pixels == nullptr) {
        return;
    }
    const std::uint8_t* onion[COrvaneDoc::kOnionSlots];
    int onionCount = 0;
    if (m_doc.OnionSkinOn()) {
        for (int k = 0; k < m_doc.OnionCount(); ++k) {
            const int index = m_doc.OnionFrame(k);
            if (index >= 0 && index < m_doc.FrameCount() && m_doc.GetFrame(index).GetPixels() != nullptr) {
                onion[onionCount++] = m_doc.GetFrame(index).GetPixels();
            }
        }
    }
    // One row of the onion product; reused across rows so composing allocates once per call.
    std::vector<std::uint16_t> product(onionCount > 0 ? std::size_t(right - left) : 0);
    for (int y = top; y < bottom; ++y) {
        // Picture row y is frame row height - 1 - y: frames are stored bottom row first.
        const std::size_t rowStart = std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(left);
        const std::uint8_t* c = pixels + rowStart;
        QRgb* out = reinterpret_cast<QRgb*>(m_picture.scanLine(y)) + left;
        const int n = right - left;
        if (onionCount == 0) {
            for (int x = 0; x < n; ++x) {
                out[x] = 0xFF000000u | (QRgb(c[x]) * 0x010101u);
            }
            continue;
        }
        for (int x = 0; x < n; ++x) {
            product[std::size_t(x)] = c[x];
        }
        for (int k = 0; k < onionCount; ++k) {
            const std::uint8_t* o = onion[k] + rowStart;
            for (int x = 0; x < n; ++x) {
                product[std::size_t(x)] = std::uint16_t(product[std::size_t(x)] * o[x] / 255);
            }
        }
        // Red and green carry the product, blue the current frame: lines only in onion frames show blue.
        for (int x = 0; x < n; ++x) {
            const QRgb p = product[std::size_t(x)];
            out[x] = 0xFF000000u | (p << 16) | (p << 8) | c[x];
        }
    }
}

void COrvaneView::RenderFrame(int frame) {
    const int width = m_doc.Width();
    const int height = m_doc.Height();
    if (width <= 0 || height <= 0 || frame < 0 || frame >= m_doc.FrameCount()) {
        return;
    }
    if (m_picture.width() != width || m_picture.height() != height) {
        m_picture = QImage(width, height, QImage::Format_RGB32);
        if (m_picture.isNull()) {
            m_doc.Prompt().Message("Could not create bitmap");
            return;
        }
    }
    Compose(frame, 0, 0, width, height);
}

void COrvaneView::UpdateFrameRect(int frame, int left, int top, int right, int bottom) {
    const int width = m_doc.Width();
    const int height = m_doc.Height();
    if (m_picture.width() != width || m_picture.height() != height) {
        RenderFrame(frame);
        return;
    }
    left = std::clamp(left, 0, width);
    right = std::clamp(right, 0, width);
    top = std::clamp(top, 0, height);
    bottom = std::clamp(bottom, 0, height);
    if (right - left <= 0 || bottom - top <= 0) {
        return;
    }
    Compose(frame, left, top, right, bottom);
}

void COrvaneView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    OnDraw(painter, event->rect());
}

void COrvaneView::OnDraw(QPainter& painter, const QRect& exposed) {
    ComputeOrigin();
    const QColor margin = palette().color(QPalette::Mid);
    if (m_doc.FrameCount() <= 0 || m_picture.isNull()) {
        painter.fillRect(exposed, margin);
        return;
    }
    if (!m_doc.ViewsReady()) {
        // First paint of a new or opened animation: bring the palette and the timeline in step.
        m_frame.RefreshBrushButtons();
        m_frame.CheckBrushButton(m_doc.ActiveBrushIndex());
        m_doc.MarkViewsReady();
        viewport()->update();
        m_doc.UpdateAllViews(HINT_TIMELINE);
    }
    const QRect pictureArea = ToViewport(QRect(0, 0, m_doc.Width(), m_doc.Height()));
    for (const QRect& r : QRegion(exposed).subtracted(pictureArea)) {
        painter.fillRect(r, margin);
    }
    const QRect shown = exposed.intersected(pictureArea);
    if (!shown.isEmpty()) {
        painter.drawImage(shown, m_picture, shown.translated(-pictureArea.topLeft()));
    }
    if (m_doc.BoxSelectOn()) {
        QPen pen(kBoxColour, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QPoint o = pictureArea.topLeft();
        const QPoint corners[] = {
            o + QPoint(m_doc.BoxLeft(), m_doc.BoxTop()),    o + QPoint(m_doc.BoxRight(), m_doc.BoxTop()),
            o + QPoint(m_doc.BoxRight(), m_doc.BoxBottom()), o + QPoint(m_doc.BoxLeft(), m_doc.BoxBottom()),
            o + QPoint(m_doc.BoxLeft(), m_doc.BoxTop()),
        };
        painter.drawPolyline(corners, 5);
    }
}

void COrvaneView::DrawForPrinting(QPainter& painter, const QRect& page) const {
    if (m_picture.isNull()) {
        return;
    }
    const QSize size = m_picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(page.topLeft(), size), m_picture);
}

void COrvaneView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

void COrvaneView::scrollContentsBy(int, int) { viewport()->update(); }

void COrvaneView::mousePressEvent(QMouseEvent* event) {
    m_pEventDevice = event->pointingDevice();
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(event->position().toPoint(), event->modifiers() & Qt::ControlModifier);
    }
    m_pEventDevice = nullptr;
}

void COrvaneView::mouseMoveEvent(QMouseEvent* event) {
    m_pEventDevice = event->pointingDevice();
    OnMouseMove(event->position().toPoint(), event->buttons() & Qt::LeftButton);
    m_pEventDevice = nullptr;
}

void COrvaneView::mouseReleaseEvent(QMouseEvent* event) {
    m_pEventDevice = event->pointingDevice();
    if (event->button() == Qt::LeftButton) {
        OnLButtonUp(event->position().toPoint());
    }
    m_pEventDevice = nullptr;
}

void COrvaneView::keyReleaseEvent(QKeyEvent* event) {
    OnKeyUp();
    QAbstractScrollArea::keyReleaseEvent(event);
}

void COrvaneView::OnLButtonDown(QPoint point, bool ctrl) {
    if (m_doc.FrameCount() <= 0) {
        return;
    }
    ComputeOrigin();
    const int vx = point.x() - m_nOriginX;
    const int vy = point.y() - m_nOriginY;
    const int intensity = ReadIntensity();
    if (ctrl) {
        m_bScrubbing = 1;
        m_nScrubFrame = m_doc.CurFrame();
    } else if (m_doc.BoxSelectOn()) {
        const QPoint s = ScrollPosition();
        m_boxHandle = m_doc.BoxHandleAt(vx + s.x(), vy + s.y());
    } else {
        const QPoint p = PaintingPoint(vx, vy);
        // Not shown yet: the first move or the release repaints.
        m_doc.BeginStroke(p.x(), p.y(), intensity);
    }
    m_nScrubStartX = vx;
    m_nLastX = vx;
    m_nLastY = vy;
}

void COrvaneView::PaintTo(int vx, int vy, int intensity) {
    const QPoint from = PaintingPoint(m_nLastX, m_nLastY);
    const QPoint to = PaintingPoint(vx, vy);
    m_doc.ContinueStroke(from.x(), from.y(), to.x(), to.y(), intensity);
    const int size = m_doc.ActiveBrush().GetSize();
    const QPoint s = ScrollPosition();
    const QRect changed(QPoint(std::min(m_nLastX, vx) + s.x() - size, std::min(m_nLastY, vy) + s.y() - size),
                        QPoint(std::max(m_nLastX, vx) + s.x() + size - 1, std::max(m_nLastY, vy) + s.y() + size - 1));
    UpdateFrameRect(m_doc.CurFrame(), changed.left(), changed.top(), changed.right() + 1, changed.bottom() + 1);
    viewport()->update(ToViewport(changed));
}

void COrvaneView::OnMouseMove(QPoint point, bool leftHeld) {
    if (m_doc.FrameCount() <= 0) {
        return;
    }
    const int vx = point.x() - m_nOriginX;
    const int vy = point.y() - m_nOriginY;
    const int intensity = ReadIntensity();
    if (leftHeld) {
        if (m_bScrubbing) {
            const int cell = std::clamp(m_nScreenWidth / m_doc.FrameCount(), 1, kMaxScrubCell);
            const int f = std::clamp(m_nScrubFrame + (vx - m_nScrubStartX) / cell, 0, m_doc.FrameCount() - 1);
            if (m_doc.SetCurrentFrame(f)) {
                m_doc.UpdateAllViews(HINT_CANVAS | HINT_TIMELINE);
            }
        } else if (m_doc.BoxSelectOn()) {
            m_doc.DragBox(m_boxHandle, vx - m_nLastX, vy - m_nLastY);
            viewport()->update();
        } else {
            PaintTo(vx, vy, intensity);
        }
    }
    m_nLastX = vx;
    m_nLastY = vy;
}

void COrvaneView::OnLButtonUp(QPoint point) {
    if (m_doc.FrameCount() <= 0) {
        return;
    }
    const int intensity = ReadIntensity();
    if (m_bScrubbing) {
        m_bScrubbing = 0;
        viewport()->update();
    } else if (m_doc.BoxSelectOn()) {
        viewport()->update();
    } else {
        PaintTo(point.x() - m_nOriginX, point.y() - m_nOriginY, intensity);
        m_doc.EndStroke();
    }
}

void COrvaneView::OnKeyUp() { m_restoreTimer.start(); }

void COrvaneView::OnTimer(int id) {
    if (id != kRestoreTimer) {
        return;
    }
    m_restoreTimer.stop();
    RenderFrame(m_doc.CurFrame());
    viewport()->update();
}

void COrvaneView::OnOnionKey(int offset) {
    if (m_doc.FrameCount() <= 0) {
        return;
    }
    int f = m_doc.CurFrame() + offset;
    if (m_doc.OnionSkinOn() && offset != 0) {
        m_doc.ToggleOnionFrame(f);
    }
    f = std::clamp(f, 0, m_doc.FrameCount() - 1);
    if (!m_doc.OnionSkinOn()) {
        RenderFrame(f); // a flip: the current frame stays, the key's release brings it back
    }
    viewport()->update();
}

void COrvaneView::OnToggleEraser() {
    m_doc.ToggleEraser();
    m_frame.CheckBrushButton(m_doc.ActiveBrushIndex());
}
