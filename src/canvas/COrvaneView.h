#pragma once

#include "framework/CCommandTable.h"
#include "CTabletInput.h"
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
// A picture smaller than the pane is centred in it; a larger one starts at the pane's top-left corner
// and scrolls, so every part of it can be reached. Painting, box editing and the box outline all use
// the same picture coordinates (pointer position plus scroll position), so a dab always lands under
// the pointer and the box is drawn where it is edited.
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
    // Client position of the picture's top-left corner.
    QPoint Origin() const { return {m_nOriginX, m_nOriginY}; }
    // The screen width the scrub step is taken from; tests set their own.
    void SetScreenWidth(int width) { m_nScreenWidth = width; }
    // Draws the picture scaled into a page rectangle, for printing.
    void DrawForPrinting(QPainter& painter, const QRect& page) const;

    // A pressure stylus has been found: strokes take their intensity from the pen.
    bool TabletOn() const { return m_tablet.IsOn(); }

    // Pointer handlers, in viewport coordinates.
    void OnLButtonDown(QPoint point, bool ctrl);
    void OnMouseMove(QPoint point, bool leftHeld);
    void OnLButtonUp(QPoint point);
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
    bool viewportEvent(QEvent* event) override;

private:
    void OnDraw(QPainter& painter, const QRect& exposed);
    void ComputeOrigin();
    void UpdateScrollRanges();
    int ReadIntensity();
    QPoint ScrollPosition() const;
    // The painting point in frame coordinates for a position relative to the origin.
    QPoint PaintingPoint(int vx, int vy) const;
    void PaintTo(int vx, int vy, int intensity);
    // Viewport rectangle showing the given picture rectangle.
    QRect ToViewport(const QRect& picture) const;
    // Composes picture rows [top, bottom) and columns [left, right) of a frame into the picture.
    void Compose(int frame, int left, int top, int right, int bottom);

    COrvaneDoc& m_doc;
    CMainFrameCalls& m_frame;
    CCommandTable m_commands;

    CTabletInput m_tablet; // says whether a tablet can be read, and reads it
    const QInputDevice* m_pEventDevice = nullptr; // the device of the pointer message being handled
    COrvaneDoc::BoxHandle m_boxHandle = COrvaneDoc::BoxHandle::WholeBox;
    int m_nLastX = 0;
    int m_nLastY = 0;
    int m_nScrubStartX = 0;
    int m_nScrubFrame = 0;
    QImage m_picture; // the off-screen picture, top row first, in the screen's own pixel format
    int m_bScrubbing = 0;
    int m_nOriginX = 0;
    int m_nOriginY = 0;

    QTimer m_restoreTimer;
    int m_nScreenWidth = 0;
};
