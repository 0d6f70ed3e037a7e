#pragma once

#include "framework/CCommandTable.h"
#include "CTabletInput.h"
#include "ReducedPicture.h"
#include "ViewTransform.h"
#include "doc/COrvaneDoc.h"
#include "framework/CView.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>

class CMainFrameCalls;
class QPainter;

// The drawing canvas: shows the current frame, with onion skin and the selection box, through an
// off-screen picture, and turns pointer input into strokes, box edits and scrubbing.
//
// The picture is shown through one view transform (zoom, scroll, rotation, mirror): a picture smaller
// than the pane is centred in it, a larger one scrolls. Painting, box editing and the box outline all
// map through that transform, so a dab lands on the picture pixel under the pointer and the box is
// drawn where it is edited, at every zoom and angle. The off-screen picture stays at picture size;
// only the part being shown is scaled, when painting.
class COrvaneView : public QAbstractScrollArea, public CView {
    Q_OBJECT

public:
    static constexpr int kRestoreTimer = 2;
    static constexpr int kRestoreDelayMs = 500;

    COrvaneView(COrvaneDoc& doc, CMainFrameCalls& frame, QWidget* parent = nullptr);
    ~COrvaneView() override;

    void OnUpdate(int hint) override;
    // Digit keys: flip to a neighbour for a moment, or edit the onion list in onion mode.
    void OnOnionKey(int offset);
    // Space: switches the eraser.
    void OnToggleEraser();
    // The view's own commands: Space and the nine digit keys.
    const CCommandTable& Commands() const { return m_commands; }

    // Rebuilds the whole off-screen picture from a frame and the onion list.
    void RenderFrame(int frame);
    // Recomposes one rectangle of the off-screen picture (picture coordinates, right and bottom
    // exclusive) from a frame.
    void UpdateFrameRect(int frame, int left, int top, int right, int bottom);
    const QImage& Picture() const { return m_picture; }
    // Viewport position of the picture's top-left corner.
    QPoint Origin() const;
    const ViewTransform& View() const { return m_view; }
    // The view commands; each tells the main window the new zoom.
    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    void FitInWindow();
    void RotateLeft();
    void RotateRight();
    void ToggleMirror();
    void ResetRotation();
    // Sets a zoom level keeping the picture point under `anchor` (viewport coordinates) in place.
    void SetZoom(int percent, QPointF anchor);
    void SetZoom(int percent);
    // The screen width the scrub step is taken from; tests set their own.
    void SetScreenWidth(int width) { m_nScreenWidth = width; }
    // Draws the picture scaled into a page rectangle, for printing.
    void DrawForPrinting(QPainter& painter, const QRect& page) const;

    // A pressure stylus has been found: strokes take their intensity from the pen.
    bool TabletOn() const { return m_tablet.IsOn(); }

    // Pointer handlers, in viewport coordinates.
    void OnLButtonDown(QPointF point, bool ctrl);
    void OnMouseMove(QPointF point, bool leftHeld);
    void OnLButtonUp(QPointF point);
    void OnKeyUp();
    void OnTimer(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void OnDraw(QPainter& painter, const QRect& exposed);
    // Brings the transform and the scroll bars in step with the pane, the picture and the screen.
    void UpdateScrollRanges();
    // After a change of zoom, angle or mirror: scroll bars, reduction, repaint, the main window told.
    void ViewChanged();
    void ConfigureReduction();
    int ReadIntensity();
    // The painting point in frame coordinates for a picture pixel (column, row from the top).
    QPoint PaintingPoint(QPoint pixel) const;
    void PaintTo(QPoint pixel, int intensity);
    // Composes picture rows [top, bottom) and columns [left, right) of a frame into the picture.
    void Compose(int frame, int left, int top, int right, int bottom);

    COrvaneDoc& m_doc;
    CMainFrameCalls& m_frame;
    CCommandTable m_commands;

    CTabletInput m_tablet; // says whether a tablet can be read, and reads it
    const QInputDevice* m_pEventDevice = nullptr; // the device of the pointer message being handled
    COrvaneDoc::BoxHandle m_boxHandle = COrvaneDoc::BoxHandle::WholeBox;
    QPoint m_lastPixel;        // picture pixel of the last pointer message
    int m_nScrubStartX = 0;    // viewport x of the Ctrl press: scrubbing is measured on screen
    int m_nScrubFrame = 0;
    QImage m_picture; // the off-screen picture, top row first, in the screen's own pixel format
    int m_bScrubbing = 0;

    ViewTransform m_view;
    ReducedPicture m_reduced;    // the picture averaged down, while zoomed below one device pixel
    bool m_bSyncingBars = false; // the scroll bars are being set from the transform
    bool m_bPanning = false;     // a middle-button drag
    QPointF m_panLast;
    int m_nWheelZoom = 0;        // Ctrl+wheel turn not yet a whole step

    QTimer m_restoreTimer;
    int m_nScreenWidth = 0;
};
