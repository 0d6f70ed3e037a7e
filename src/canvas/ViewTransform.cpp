/*
 * Holds zoom, angle, mirror, pane size, device pixel ratio and scroll, and rebuilds the
 * picture-to-pane transform and its inverse after any of them changes. SetZoom and the turning
 * calls first map an anchor pane point to the picture through the old inverse. They then call
 * Place with the new settings, so that the same point lands on the anchor again. Place clamps the
 * scroll and calls Rebuild. Rebuild centres content that fits the pane, offsets larger content by
 * the scroll, and snaps the corner to device pixels at axial angles.
 */
#include "ViewTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Positions that should be whole numbers come out of the transform a rounding error short.
constexpr double kSlack = 1e-7;

// A ceiling that forgives a value a hair above a whole number: 100.00000001 gives 100, not 101.
int WholeCeil(double v) { return int(std::ceil(v - kSlack)); }

} // namespace

int ViewTransform::NearestLevel(int percent) {
    if (percent <= 0) {
        return 100;
    }
    int best = kLevels[0];
    for (int level : kLevels) {
        // The strict comparison keeps the lower level on a tie: 125 is 25 from both 100 and 150,
        // so 100.
        if (std::abs(level - percent) < std::abs(best - percent)) {
            best = level;
        }
    }
    return best;
}

void ViewTransform::SetPictureSize(QSize size) {
    if (size == m_picture) {
        return;
    }
    // Another animation starts at its top-left corner.
    m_picture = size;
    m_scroll = {0, 0};
    Rebuild();
}

void ViewTransform::SetPaneSize(QSize size) {
    m_pane = size;
    // Re-clamps the current scroll to the new pane's range, which also rebuilds the transforms.
    SetScroll(m_scroll);
}

void ViewTransform::SetDevicePixelRatio(double ratio) {
    // Zero or negative ratios fall back to 1, since Rebuild divides by the ratio.
    m_dpr = ratio > 0 ? ratio : 1.0;
    Rebuild();
}

int ViewTransform::LevelAbove() const {
    for (int level : kLevels) {
        if (level > m_zoom) {
            return level;
        }
    }
    return m_zoom;
}

int ViewTransform::LevelBelow() const {
    for (int i = kLevelCount - 1; i >= 0; --i) {
        if (kLevels[i] < m_zoom) {
            return kLevels[i];
        }
    }
    return m_zoom;
}

void ViewTransform::SetZoom(int percent, QPointF anchor) {
    // The anchor is mapped with the old transform, before the zoom changes, so Place can pin that
    // same picture point.
    const QPointF p = m_toPicture.map(anchor);
    m_zoom = NearestLevel(percent);
    Place(p, anchor);
}

int ViewTransform::FitLevel(QSize pane) const {
    // Searches from the highest level down and stops before index 0; if nothing fits, the lowest
    // level is returned without being checked.
    for (int i = kLevelCount - 1; i > 0; --i) {
        const QSizeF content = ContentSizeF(Linear(kLevels[i], m_angle, m_mirrored));
        if (WholeCeil(content.width()) <= pane.width() && WholeCeil(content.height()) <= pane.height()) {
            return kLevels[i];
        }
    }
    return kLevels[0];
}

// Wraps the sum into 0..359: turning 0 by -15 gives (-15 % 360 + 360) % 360 = 345.
void ViewTransform::Rotate(int degrees) { Turn(((m_angle + degrees) % 360 + 360) % 360, m_mirrored); }

void ViewTransform::SetMirrored(bool mirrored) { Turn(m_angle, mirrored); }

void ViewTransform::ResetRotation() { Turn(0, false); }

void ViewTransform::Turn(int angle, bool mirrored) {
    const QPointF centre(m_pane.width() / 2.0, m_pane.height() / 2.0);
    // The pane centre is mapped to the picture before the angle or mirror changes, so it stays put
    // after Place.
    const QPointF p = m_toPicture.map(centre);
    m_angle = angle;
    m_mirrored = mirrored;
    Place(p, centre);
}

QSize ViewTransform::ContentSize() const {
    const QSizeF content = ContentSizeF(Linear(m_zoom, m_angle, m_mirrored));
    return {WholeCeil(content.width()), WholeCeil(content.height())};
}

QPoint ViewTransform::MaxScroll() const {
    const QSize content = ContentSize();
    // Zero on an axis where the content fits, so that axis does not scroll.
    return {std::max(0, content.width() - m_pane.width()), std::max(0, content.height() - m_pane.height())};
}

void ViewTransform::SetScroll(QPoint scroll) {
    const QPoint max = MaxScroll();
    m_scroll = {std::clamp(scroll.x(), 0, max.x()), std::clamp(scroll.y(), 0, max.y())};
    Rebuild();
}

QPoint ViewTransform::PixelAt(QPointF pane) const {
    const QPointF p = m_toPicture.map(pane);
    // The slack pulls a position a rounding error short of a pixel boundary into the pixel it
    // belongs to: 2.99999999 gives pixel 3, not 2.
    return {int(std::floor(p.x() + kSlack)), int(std::floor(p.y() + kSlack))};
}

// toAlignedRect rounds outward, so partly covered pane pixels are included.
QRect ViewTransform::PaneRect(const QRectF& picture) const { return m_toPane.mapRect(picture).toAlignedRect(); }

QTransform ViewTransform::Linear(int zoom, int angle, bool mirrored) const {
    // Mirrored first, then turned: the paper is flipped on the light box and then turned, so Rotate
    // Left turns the view the same way on screen whether or not it is mirrored.
    const double z = zoom / 100.0;
    QTransform rotation;
    rotation.rotate(angle);
    // QTransform products apply left to right: a point is moved so the picture centre is the
    // origin, then scaled with x negated when mirrored, then rotated.
    return QTransform::fromTranslate(-m_picture.width() / 2.0, -m_picture.height() / 2.0) *
           QTransform::fromScale(mirrored ? -z : z, z) * rotation;
}

QSizeF ViewTransform::ContentSizeF(const QTransform& linear) const {
    // The bounding box of the transformed picture: at 90 degrees width and height swap, and at 45
    // degrees both grow.
    return linear.mapRect(QRectF(0, 0, m_picture.width(), m_picture.height())).size();
}

void ViewTransform::Place(QPointF p, QPointF anchor) {
    const QTransform linear = Linear(m_zoom, m_angle, m_mirrored);
    const QSizeF content = ContentSizeF(linear);
    // The content's top-left corner that puts p on the anchor; the scroll is the pane's offset into it.
    const QPointF topLeft = anchor - linear.map(p) - QPointF(content.width() / 2, content.height() / 2);
    const QPoint max = MaxScroll();
    // The scroll is the negated corner, rounded and clamped, so a point near an edge may stop
    // short of the anchor.
    m_scroll = {std::clamp(int(std::lround(-topLeft.x())), 0, max.x()),
                std::clamp(int(std::lround(-topLeft.y())), 0, max.y())};
    Rebuild();
}

void ViewTransform::Rebuild() {
    const QTransform linear = Linear(m_zoom, m_angle, m_mirrored);
    const QSizeF content = ContentSizeF(linear);
    const auto corner = [&](double contentSide, int paneSide, int scroll) {
        // Content that fits on this axis is centred and ignores the scroll, so content 300 wide in
        // a pane 500 wide sits at 100; larger content is shifted back by the scroll.
        double c = WholeCeil(contentSide) <= paneSide ? (paneSide - contentSide) / 2 : -double(scroll);
        if (Axial()) {
            // At axial angles the corner is floored to a device pixel: at ratio 1.5 a corner of
            // 100.5 becomes floor(150.75) / 1.5 = 100.
            c = std::floor(c * m_dpr + kSlack) / m_dpr;
        }
        return c;
    };
    const QPointF topLeft(corner(content.width(), m_pane.width(), m_scroll.x()),
                          corner(content.height(), m_pane.height(), m_scroll.y()));
    // Moves the origin, which is the picture centre after Linear, to the content centre in the
    // pane.
    m_toPane = linear * QTransform::fromTranslate(topLeft.x() + content.width() / 2, topLeft.y() + content.height() / 2);
    // The inverse is cached so that PixelAt, SetZoom and Turn map pane points without inverting
    // again.
    m_toPicture = m_toPane.inverted();
}
