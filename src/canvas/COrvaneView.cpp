/*
 * Implements the canvas over a COrvaneDoc. Frames are composed into an off-screen RGB32 picture,
 * with onion frames multiplied in. paintEvent draws the exposed part through the ViewTransform, or
 * through the ReducedPicture when zoomed below one device pixel per picture pixel. Pointer
 * messages become picture pixels through the transform, then strokes, box drags or Ctrl-drag
 * scrubbing on the document; tablet events only supply pressure. The scroll bars and the transform
 * update each other, with m_bSyncingBars stopping the echo, and the first paint after a load
 * finishes setup by marking the views ready.
 */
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

#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The dotted outline of the selection box.
const QColor kBoxColour(0, 100, 100);

// The most viewport pixels of horizontal drag per frame step while scrubbing.
constexpr int kMaxScrubCell = 40;
constexpr int kScrollStep = 20;  // pixels per scroll-bar arrow step
constexpr int kWheelScroll = 60; // pixels per wheel notch
constexpr int kWheelNotch = 120; // angle delta of one notch

// A transform whose coefficients lie within rounding error of whole numbers is made exactly so, so
// that an unturned picture at one device pixel per pixel goes to the screen as a plain copy.
QTransform Snapped(const QTransform& t) {
    // For example 1.9999999999 becomes 2 while 0.5 stays 0.5.
    const auto snap = [](double v) {
        const double r = std::round(v);
        return std::abs(v - r) < 1e-9 ? r : v;
    };
    return QTransform(snap(t.m11()), snap(t.m12()), snap(t.m21()), snap(t.m22()), snap(t.dx()), snap(t.dy()));
}

} // namespace

COrvaneView::COrvaneView(COrvaneDoc& doc, CMainFrameCalls& frame, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(doc), m_frame(frame) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // OnDraw covers every exposed pixel with margin or picture, so Qt need not clear the viewport
    // first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Single-shot and restarted by each key release, so the current frame comes back 500 ms after
    // the last release.
    m_restoreTimer.setSingleShot(true);
    m_restoreTimer.setInterval(kRestoreDelayMs);
    connect(&m_restoreTimer, &QTimer::timeout, this, [this] { OnTimer(kRestoreTimer); });
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // With no primary screen the width stays 0, and the scrub cell then clamps to 1 pixel.
        m_nScreenWidth = screen->size().width();
    }

    m_tablet.Detect(m_doc.Prompt());

    m_commands.Add(ID_VIEW_TOGGLE_ERASER, [this] { OnToggleEraser(); });
    // Nine digit commands mapped to offsets -4 to 4.
    const std::pair<int, int> onionKeys[] = {
        {ID_ONION_MINUS4, -4}, {ID_ONION_MINUS3, -3}, {ID_ONION_MINUS2, -2}, {ID_ONION_MINUS1, -1}, {ID_ONION_CURRENT, 0},
        {ID_ONION_PLUS1, 1},   {ID_ONION_PLUS2, 2},   {ID_ONION_PLUS3, 3},   {ID_ONION_PLUS4, 4},
    };
    for (const auto& [id, offset] : onionKeys) {
        // The structured binding is copied into its own capture, because C++17 lambdas cannot
        // capture structured bindings directly.
        m_commands.Add(id, [this, offset = offset] { OnOnionKey(offset); });
    }
    // Registration makes the document call OnUpdate; the destructor removes the view again.
    m_doc.AddView(this);
}

COrvaneView::~COrvaneView() { m_doc.RemoveView(this); }

// Picture point (0, 0) mapped into the pane and rounded. When the view is turned or mirrored, this
// is where that corner of the picture lands, which need not be the top-left of what is shown.
QPoint COrvaneView::Origin() const {
    const QPointF o = m_view.ToPane().map(QPointF(0, 0));
    return {int(std::lround(o.x())), int(std::lround(o.y()))};
}

// With H = 100, picture row 0 gives 100 and the bottom row 99 gives 1.
QPoint COrvaneView::PaintingPoint(QPoint pixel) const {
    // H minus the row counted from the top, not H - 1 minus it: with the dab's half-open square this
    // centres the dab's pixels on the pointer in both directions.
    return {pixel.x(), m_doc.Height() - pixel.y()};
}

// Pane size and pixel ratio are set first because MaxScroll and PaneSize are read from the
// transform just after.
void COrvaneView::UpdateScrollRanges() {
    m_view.SetPaneSize(viewport()->size());
    m_view.SetDevicePixelRatio(viewport()->devicePixelRatioF());
    const QPoint max = m_view.MaxScroll();
    const QSize pane = m_view.PaneSize();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // setRange and setValue can call scrollContentsBy; the flag keeps it from copying half-updated
    // bar values, such as a value clamped by the new range, back into the transform.
    m_bSyncingBars = true;
    h->setRange(0, max.x());
    v->setRange(0, max.y());
    // At least 1, even for an empty pane.
    h->setPageStep(std::max(1, pane.width()));
    v->setPageStep(std::max(1, pane.height()));
    h->setSingleStep(kScrollStep);
    v->setSingleStep(kScrollStep);
    h->setValue(m_view.Scroll().x());
    v->setValue(m_view.Scroll().y());
    m_bSyncingBars = false;
    // Showing or hiding a bar resizes the viewport, which comes back here through resizeEvent.
}

void COrvaneView::ConfigureReduction() {
    // The whole picture is averaged again only when Configure reports a change.
    if (m_reduced.Configure(m_picture.size(), m_view.DeviceScale())) {
        m_reduced.Update(m_picture, m_picture.rect());
    }
}

void COrvaneView::ViewChanged() {
    UpdateScrollRanges();
    ConfigureReduction();
    viewport()->update();
    // Sent after every change, including rotation and mirroring.
    m_frame.ZoomChanged(m_view.Zoom());
}

void COrvaneView::SetZoom(int percent, QPointF anchor) {
    m_view.SetZoom(percent, anchor);
    ViewChanged();
}

void COrvaneView::SetZoom(int percent) {
    const QSize pane = m_view.PaneSize();
    // The pane centre is the anchor: an 800 x 600 pane zooms about (400, 300).
    SetZoom(percent, QPointF(pane.width() / 2.0, pane.height() / 2.0));
}

void COrvaneView::ZoomIn() { SetZoom(m_view.LevelAbove()); }

void COrvaneView::ZoomOut() { SetZoom(m_view.LevelBelow()); }

void COrvaneView::ActualSize() { SetZoom(100); }

void COrvaneView::FitInWindow() {
    // Measured without scroll bars: at the fitting level there are none.
    SetZoom(m_view.FitLevel(maximumViewportSize()));
}

void COrvaneView::RotateLeft() {
    m_view.Rotate(-ViewTransform::kRotationStep);
    ViewChanged();
}

void COrvaneView::RotateRight() {
    m_view.Rotate(ViewTransform::kRotationStep);
    ViewChanged();
}

void COrvaneView::ToggleMirror() {
    m_view.SetMirrored(!m_view.Mirrored());
    ViewChanged();
}

void COrvaneView::ResetRotation() {
    m_view.ResetRotation();
    ViewChanged();
}

int COrvaneView::ReadIntensity() {
    // Every pointer message reads the tablet, also without a button held; a mouse paints at 255.
    const int pressure = m_tablet.ReadTabletPressure(m_pEventDevice, *this);
    // A negative pressure means no tablet reading; 255 is full intensity.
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
    // Not ready means a new or opened document: the transform takes the picture size, scroll bars
    // and view settings are reset and scrubbing stops. OnDraw sets the flag on the first paint.
    if (!m_doc.ViewsReady()) {
        m_view.SetPictureSize(QSize(m_doc.Width(), m_doc.Height()));
        UpdateScrollRanges();
        m_doc.ResetViewSettings();
        m_bScrubbing = 0;
    }
    // Only HINT_CANVAS rebuilds the picture; other hint bits do nothing here.
    if (hint & HINT_CANVAS) {
        RenderFrame(m_doc.CurFrame());
        viewport()->update();
    }
}

void COrvaneView::Compose(int frame, int left, int top, int right, int bottom) {
    const int width = m_doc.Width();
    const int height = m_doc.Height();
    const std::uint8_t* pixels = m_doc.GetFrame(frame).GetPixels();
    // A frame without pixels leaves the picture as it was.
    if (pixels == nullptr) {
        return;
    }
    const std::uint8_t* onion[COrvaneDoc::kOnionSlots];
    int onionCount = 0;
    // Onion frames that are out of range or have no pixels are skipped, so onionCount can be lower
    // than OnionCount.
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
                // The grey byte goes into red, green and blue: 0x80 becomes 0xFF808080.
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
                // Multiplying keeps white (255) neutral and darkens wherever any frame has ink:
                // 128 and 128 give 128 * 128 / 255 = 64.
                product[std::size_t(x)] = std::uint16_t(product[std::size_t(x)] * o[x] / 255);
            }
        }
        // Red and green carry the product, blue the current frame: lines only in onion frames show blue.
        for (int x = 0; x < n; ++x) {
            const QRgb p = product[std::size_t(x)];
            // A black pixel in the current frame gives product 0 and blue 0, which shows black;
            // white in the current frame under an onion line gives pure blue.
            out[x] = 0xFF000000u | (p << 16) | (p << 8) | c[x];
        }
    }
    // QRect takes inclusive corners here, hence right - 1 and bottom - 1; only the composed
    // rectangle of the reduced picture is updated.
    m_reduced.Update(m_picture, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void COrvaneView::RenderFrame(int frame) {
    const int width = m_doc.Width();
    const int height = m_doc.Height();
    if (width <= 0 || height <= 0 || frame < 0 || frame >= m_doc.FrameCount()) {
        return;
    }
    // The picture is reallocated only on a size change; the transform, the bars and the reduction
    // then follow the new size.
    if (m_picture.width() != width || m_picture.height() != height) {
        m_picture = QImage(width, height, QImage::Format_RGB32);
        if (m_picture.isNull()) {
            m_doc.Prompt().Message("Could not create bitmap");
            return;
        }
        m_view.SetPictureSize(m_picture.size());
        UpdateScrollRanges();
        // Configure's result is not needed here: Compose below updates the reduced picture over
        // the whole rectangle anyway.
        m_reduced.Configure(m_picture.size(), m_view.DeviceScale());
    }
    Compose(frame, 0, 0, width, height);
}

void COrvaneView::UpdateFrameRect(int frame, int left, int top, int right, int bottom) {
    const int width = m_doc.Width();
    const int height = m_doc.Height();
    // A picture of the wrong size is rebuilt whole, which also reallocates it.
    if (m_picture.width() != width || m_picture.height() != height) {
        RenderFrame(frame);
        return;
    }
    // Rectangles from PaintTo can reach past the edges by the brush size; a left of -5 becomes 0.
    left = std::clamp(left, 0, width);
    right = std::clamp(right, 0, width);
    top = std::clamp(top, 0, height);
    bottom = std::clamp(bottom, 0, height);
    // A rectangle lying wholly outside the picture composes nothing.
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
    const QColor margin = palette().color(QPalette::Mid);
    if (m_doc.FrameCount() <= 0 || m_picture.isNull()) {
        painter.fillRect(exposed, margin);
        return;
    }
    if (!m_doc.ViewsReady()) {
        // First paint of a new or opened animation: bring the palette and the timeline in step.
        m_frame.RefreshBrushButtons();
        m_frame.CheckBrushButton(m_doc.ActiveBrushIndex());
        // Marked ready before UpdateAllViews, so the OnUpdate calls that follow do not reset the
        // view settings again.
        m_doc.MarkViewsReady();
        viewport()->update();
        m_doc.UpdateAllViews(HINT_TIMELINE);
    }
    if (viewport()->devicePixelRatioF() != m_view.DevicePixelRatio()) {
        UpdateScrollRanges(); // moved to a screen of another density
        ConfigureReduction();
    }
    const QRectF whole(0, 0, m_picture.width(), m_picture.height());
    // When the view is not turned, only the margin outside the picture is filled. When it is
    // turned, the picture's edges are not axis-aligned, so the whole exposed area is filled and
    // the picture is drawn over it.
    if (m_view.Axial()) {
        for (const QRect& r : QRegion(exposed).subtracted(m_view.PaneRect(whole))) {
            painter.fillRect(r, margin);
        }
    } else {
        painter.fillRect(exposed, margin);
    }
    // Only the picture pixels under the exposed part are scaled.
    const QRect source = m_view.ToPicture().mapRect(QRectF(exposed)).toAlignedRect().adjusted(-1, -1, 1, 1).intersected(
        m_picture.rect());
    if (!source.isEmpty()) {
        painter.save();
        if (m_reduced.Active()) {
            // Below one device pixel per picture pixel: the averaged picture, one of its pixels per
            // device pixel when the view is not turned.
            const double s = m_reduced.Scale();
            // The reduced image is s times picture size, so scaling by 1 / s first brings it to
            // picture units before the view transform: at s = 0.5 each reduced pixel covers two
            // picture pixels.
            painter.setTransform(Snapped(QTransform::fromScale(1 / s, 1 / s) * m_view.ToPane()));
            // Smoothing is used only when the view is turned; unturned, the snapped transform
            // copies pixels one to one.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, !m_view.Axial());
            // The source rectangle in reduced-image pixels: picture columns 100 to 199 at s = 0.25
            // become 25 to 50, then widened by one and cut to the image.
            const QRect reduced = QRectF(source.x() * s, source.y() * s, source.width() * s, source.height() * s)
                                      .toAlignedRect()
                                      .adjusted(-1, -1, 1, 1)
                                      .intersected(m_reduced.Image().rect());
            painter.drawImage(reduced.topLeft(), m_reduced.Image(), reduced);
        } else {
            // Sharp squares above 100%; a screen denser than the zoom is filled smoothly.
            painter.setTransform(Snapped(m_view.ToPane()));
            // Smoothing below 100%, sharp pixel squares from 100% up.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, m_view.Zoom() < 100);
            painter.drawImage(source.topLeft(), m_picture, source);
        }
        painter.restore();
    }
    if (m_doc.BoxSelectOn()) {
        // Drawn in picture coordinates through the view: turned and zoomed with the picture.
        painter.save();
        painter.setTransform(Snapped(m_view.ToPane()));
        QPen pen(kBoxColour, 1, Qt::DotLine);
        // A cosmetic pen stays one device pixel wide at any zoom.
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QPointF corners[] = {
            QPointF(m_doc.BoxLeft(), m_doc.BoxTop()),     QPointF(m_doc.BoxRight(), m_doc.BoxTop()),
            QPointF(m_doc.BoxRight(), m_doc.BoxBottom()), QPointF(m_doc.BoxLeft(), m_doc.BoxBottom()),
            QPointF(m_doc.BoxLeft(), m_doc.BoxTop()),
        };
        // Five points, the last repeating the first, close the outline.
        painter.drawPolyline(corners, 5);
        painter.restore();
    }
}

void COrvaneView::DrawForPrinting(QPainter& painter, const QRect& page) const {
    if (m_picture.isNull()) {
        return;
    }
    // Keeps the aspect ratio and places the picture at the page's top-left.
    const QSize size = m_picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(page.topLeft(), size), m_picture);
}

void COrvaneView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A scroll bar shown or hidden lands here too, through the viewport resize.
    UpdateScrollRanges();
}

void COrvaneView::scrollContentsBy(int, int) {
    // A scroll the user makes is copied into the transform; while syncing, the transform already
    // holds these values.
    if (!m_bSyncingBars) {
        m_view.SetScroll({horizontalScrollBar()->value(), verticalScrollBar()->value()});
    }
    viewport()->update();
}

void COrvaneView::mousePressEvent(QMouseEvent* event) {
    // The device is held only while the message is handled, so ReadIntensity asks the right
    // device; it is cleared afterwards.
    m_pEventDevice = event->pointingDevice();
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(event->position(), event->modifiers() & Qt::ControlModifier);
    } else if (event->button() == Qt::MiddleButton) {
        m_bPanning = true;
        m_panLast = event->position();
    }
    m_pEventDevice = nullptr;
}

void COrvaneView::mouseMoveEvent(QMouseEvent* event) {
    m_pEventDevice = event->pointingDevice();
    if (m_bPanning && (event->buttons() & Qt::MiddleButton)) {
        // The picture follows the hand.
        const QPointF d = event->position() - m_panLast;
        m_panLast = event->position();
        // A drag 10 pixels right lowers the scroll value by 10, so the picture moves right with
        // the pointer.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - int(std::lround(d.x())));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - int(std::lround(d.y())));
    }
    // Runs while panning too; with the left button up it only records m_lastPixel.
    OnMouseMove(event->position(), event->buttons() & Qt::LeftButton);
    m_pEventDevice = nullptr;
}

void COrvaneView::mouseReleaseEvent(QMouseEvent* event) {
    m_pEventDevice = event->pointingDevice();
    if (event->button() == Qt::LeftButton) {
        OnLButtonUp(event->position());
    } else if (event->button() == Qt::MiddleButton) {
        m_bPanning = false;
    }
    m_pEventDevice = nullptr;
}

void COrvaneView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // Whole notches zoom one level each, about the point under the pointer.
        m_nWheelZoom += delta.y() != 0 ? delta.y() : delta.x();
        while (std::abs(m_nWheelZoom) >= kWheelNotch) {
            const bool in = m_nWheelZoom > 0;
            m_nWheelZoom += in ? -kWheelNotch : kWheelNotch;
            SetZoom(in ? m_view.LevelAbove() : m_view.LevelBelow(), event->position());
        }
        event->accept();
        return;
    }
    // A plain scroll drops any part-notch of zoom left over.
    m_nWheelZoom = 0;
    const int notches = delta.y() != 0 ? delta.y() : delta.x();
    // One notch of 120 scrolls 60 pixels; turning up gives a positive delta, which lowers the
    // value and scrolls up.
    const int pixels = notches * kWheelScroll / kWheelNotch;
    // Scrolls sideways with Shift held or when the wheel turns only horizontally.
    const bool sideways = (event->modifiers() & Qt::ShiftModifier) || delta.y() == 0;
    QScrollBar* bar = sideways ? horizontalScrollBar() : verticalScrollBar();
    bar->setValue(bar->value() - pixels);
    event->accept();
}

void COrvaneView::keyReleaseEvent(QKeyEvent* event) {
    // Every key release starts the restore timer, which undoes a digit-key flip after the delay.
    OnKeyUp();
    QAbstractScrollArea::keyReleaseEvent(event);
}

void COrvaneView::OnLButtonDown(QPointF point, bool ctrl) {
    if (m_doc.FrameCount() <= 0) {
        return;
    }
    const QPoint pixel = m_view.PixelAt(point);
    const int intensity = ReadIntensity();
    if (ctrl) {
        // Scrubbing counts from the current frame.
        m_bScrubbing = 1;
        m_nScrubFrame = m_doc.CurFrame();
    } else if (m_doc.BoxSelectOn()) {
        // The handle is picked at the press and used for the whole drag.
        m_boxHandle = m_doc.BoxHandleAt(pixel.x(), pixel.y());
    } else {
        const QPoint p = PaintingPoint(pixel);
        // Not shown yet: the first move or the release repaints.
        m_doc.BeginStroke(p.x(), p.y(), intensity);
    }
    // Recorded in every mode; m_lastPixel is where the first stroke segment starts.
    m_nScrubStartX = int(std::floor(point.x()));
    m_lastPixel = pixel;
}

void COrvaneView::PaintTo(QPoint pixel, int intensity) {
    // Each segment runs from the last pointer pixel to this one, both turned into frame
    // coordinates.
    const QPoint from = PaintingPoint(m_lastPixel);
    const QPoint to = PaintingPoint(pixel);
    m_doc.ContinueStroke(from.x(), from.y(), to.x(), to.y(), intensity);
    const int size = m_doc.ActiveBrush().GetSize();
    // The bounding box of both ends, widened by the brush size: ends (10, 10) and (20, 15) with
    // size 4 give (6, 6) to (23, 18) inclusive.
    const QRect changed(QPoint(std::min(m_lastPixel.x(), pixel.x()) - size, std::min(m_lastPixel.y(), pixel.y()) - size),
                        QPoint(std::max(m_lastPixel.x(), pixel.x()) + size - 1,
                               std::max(m_lastPixel.y(), pixel.y()) + size - 1));
    // +1 turns the inclusive corner into the exclusive right and bottom that UpdateFrameRect
    // takes.
    UpdateFrameRect(m_doc.CurFrame(), changed.left(), changed.top(), changed.right() + 1, changed.bottom() + 1);
    // Widened by one viewport pixel to cover rounding at the mapped edges.
    viewport()->update(m_view.PaneRect(QRectF(changed.adjusted(0, 0, 1, 1))).adjusted(-1, -1, 1, 1));
}

void COrvaneView::OnMouseMove(QPointF point, bool leftHeld) {
    if (m_doc.FrameCount() <= 0) {
        return;
    }
    const QPoint pixel = m_view.PixelAt(point);
    const int intensity = ReadIntensity();
    if (leftHeld) {
        if (m_bScrubbing) {
            const int vx = int(std::floor(point.x()));
            // Screen width shared among the frames, clamped to 1 to 40 pixels: 1920 with 24 frames
            // gives 80, clamped to 40; with 200 frames it gives 9.
            const int cell = std::clamp(m_nScreenWidth / m_doc.FrameCount(), 1, kMaxScrubCell);
            // Start frame 5 dragged 100 pixels right with cell 40 gives 5 + 2 = 7; division
            // truncates toward zero, so 39 pixels left still shows frame 5.
            const int f = std::clamp(m_nScrubFrame + (vx - m_nScrubStartX) / cell, 0, m_doc.FrameCount() - 1);
            // Views repaint only when SetCurrentFrame reports a change.
            if (m_doc.SetCurrentFrame(f)) {
                m_doc.UpdateAllViews(HINT_CANVAS | HINT_TIMELINE);
            }
        } else if (m_doc.BoxSelectOn()) {
            // The box moves by the pixel change since the last message.
            m_doc.DragBox(m_boxHandle, pixel.x() - m_lastPixel.x(), pixel.y() - m_lastPixel.y());
            viewport()->update();
        } else {
            PaintTo(pixel, intensity);
        }
    }
    // Updated in every case, so each drag step measures from the previous message.
    m_lastPixel = pixel;
}

void COrvaneView::OnLButtonUp(QPointF point) {
    if (m_doc.FrameCount() <= 0) {
        return;
    }
    const int intensity = ReadIntensity();
    // The frame reached stays current after the release.
    if (m_bScrubbing) {
        m_bScrubbing = 0;
        viewport()->update();
    } else if (m_doc.BoxSelectOn()) {
        viewport()->update();
    } else {
        // A last segment up to the release point, then the stroke is ended.
        PaintTo(m_view.PixelAt(point), intensity);
        m_doc.EndStroke();
    }
}

void COrvaneView::OnKeyUp() { m_restoreTimer.start(); }

void COrvaneView::OnTimer(int id) {
    // Any other timer id is ignored.
    if (id != kRestoreTimer) {
        return;
    }
    m_restoreTimer.stop();
    // The current frame is drawn again, undoing a flip.
    RenderFrame(m_doc.CurFrame());
    viewport()->update();
}

void COrvaneView::OnOnionKey(int offset) {
    if (m_doc.FrameCount() <= 0) {
        return;
    }
    int f = m_doc.CurFrame() + offset;
    // In onion mode the offset frame is toggled in the onion list; offset 0 leaves the list alone.
    if (m_doc.OnionSkinOn() && offset != 0) {
        m_doc.ToggleOnionFrame(f);
    }
    // Current frame 1 with offset -4 gives -3, clamped to 0.
    f = std::clamp(f, 0, m_doc.FrameCount() - 1);
    if (!m_doc.OnionSkinOn()) {
        RenderFrame(f); // a flip: the current frame stays, the key's release brings it back
    }
    viewport()->update();
}

void COrvaneView::OnToggleEraser() {
    m_doc.ToggleEraser();
    // The palette is re-synced, as the RUBBER button does.
    m_frame.CheckBrushButton(m_doc.ActiveBrushIndex());
}
