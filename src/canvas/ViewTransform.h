#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>

// How the canvas shows the picture: zoom, rotation, mirror and scroll position, turned into one
// transform from picture coordinates (pixels, top row first, x to the right) to pane coordinates
// (device-independent pixels of the viewport) and its inverse. Nothing else computes offsets.
//
// The picture, zoomed, mirrored and turned about its centre, has a bounding box (the content). A
// content narrower or lower than the pane is centred in it; a larger one scrolls, the scroll position
// being the pane's offset into the content. Unturned pictures (multiples of 90 degrees) are placed on
// whole device pixels so that they are never blurred by a half-pixel shift.
class ViewTransform {
public:
    static constexpr int kLevels[] = {25, 33, 50, 67, 100, 150, 200, 300, 400, 600, 800, 1200, 1600};
    static constexpr int kLevelCount = int(sizeof(kLevels) / sizeof(kLevels[0]));
    static constexpr int kRotationStep = 15;

    // The listed level nearest to `percent` (100 for nonsense), for a stored setting.
    static int NearestLevel(int percent);

    void SetPictureSize(QSize size);
    void SetPaneSize(QSize size);
    void SetDevicePixelRatio(double ratio);
    QSize PictureSize() const { return m_picture; }
    QSize PaneSize() const { return m_pane; }
    double DevicePixelRatio() const { return m_dpr; }

    int Zoom() const { return m_zoom; }
    bool CanZoomIn() const { return m_zoom < kLevels[kLevelCount - 1]; }
    bool CanZoomOut() const { return m_zoom > kLevels[0]; }
    // Next listed level up or down from the current one (the current one at the ends).
    int LevelAbove() const;
    int LevelBelow() const;
    // Sets a listed level keeping the picture point under `anchor` (pane coordinates) where it is, as
    // far as the scroll range allows.
    void SetZoom(int percent, QPointF anchor);
    // The largest listed level at which the whole content fits a pane of `pane` (at least the lowest).
    int FitLevel(QSize pane) const;

    int Angle() const { return m_angle; } // degrees clockwise on screen, 0 to 345
    bool Mirrored() const { return m_mirrored; }
    // Turns and flips the view about the pane's centre: the picture point there stays there.
    void Rotate(int degrees);
    void SetMirrored(bool mirrored);
    void ResetRotation();
    // Whether the picture's edges run along the pane's (a multiple of 90 degrees).
    bool Axial() const { return m_angle % 90 == 0; }

    // Size of the zoomed and turned picture's bounding box, in whole pane pixels.
    QSize ContentSize() const;
    QPoint MaxScroll() const;
    QPoint Scroll() const { return m_scroll; }
    void SetScroll(QPoint scroll); // clamped to [0, MaxScroll()]

    // Picture to pane, and pane to picture.
    const QTransform& ToPane() const { return m_toPane; }
    const QTransform& ToPicture() const { return m_toPicture; }
    // The picture pixel containing a pane position (may lie outside the picture).
    QPoint PixelAt(QPointF pane) const;
    // The pane rectangle covering a picture rectangle, rounded outwards.
    QRect PaneRect(const QRectF& picture) const;
    // Device pixels per picture pixel along each axis.
    double DeviceScale() const { return m_zoom / 100.0 * m_dpr; }

private:
    // The zoom, mirror and rotation about the picture's centre, without placement.
    QTransform Linear(int zoom, int angle, bool mirrored) const;
    QSizeF ContentSizeF(const QTransform& linear) const;
    // Sets the angle and mirror keeping the picture point at the pane's centre where it is.
    void Turn(int angle, bool mirrored);
    // Sets the scroll so that picture point `p` lands on pane point `anchor`, then rebuilds.
    void Place(QPointF p, QPointF anchor);
    void Rebuild();

    QSize m_picture{0, 0};
    QSize m_pane{0, 0};
    double m_dpr = 1.0;
    int m_zoom = 100;
    int m_angle = 0;
    bool m_mirrored = false;
    QPoint m_scroll{0, 0};
    QTransform m_toPane;
    QTransform m_toPicture;
};
