#pragma once

#include "framework/CCommandTable.h"
#include "framework/CView.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QSize>

class CMainFrameCalls;
class COrvaneDoc;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QResizeEvent;

// The strip above the canvas: one numbered cell per frame with the onion frames, the current frame and
// the sound track's waveform; picks the current frame by clicking or dragging, and scrolls sideways.
class CTimeView : public QAbstractScrollArea, public CView {
    Q_OBJECT

public:
    static constexpr int kCellWidth = 20;
    static constexpr int kRulerHeight = 20;

    // What the horizontal scroll bar reports.
    enum class ScrollCode { LineLeft, LineRight, PageLeft, PageRight, ThumbPosition, ThumbTrack, EndScroll };

    CTimeView(COrvaneDoc& doc, CMainFrameCalls& frame, QWidget* parent = nullptr);
    ~CTimeView() override;

    // HINT_TIMELINE recomputes the scroll range, shows the frame number and repaints; HINT_FRAME_SHOWN
    // shows the frame number and moves the marker. Either scrolls the current frame into view.
    void OnUpdate(int hint) override;
    // Scrolls by one of the scroll bar's codes; `position` counts for the thumb codes only.
    void OnHScroll(ScrollCode code, int position);
    // Paints the whole view into `dc` as one picture of the client size.
    void OnDraw(QPainter& dc);
    // The picture of the view for a client area of the given size; null when the area is empty.
    QImage RenderPicture(QSize client) const;

    // The digit keys 1 to 9 while the timeline is the active pane.
    const CCommandTable& Commands() const { return m_commands; }

    QSize sizeHint() const override;

    int m_nVisibleCells = 0;
    int m_nFirstFrame = 0;
    int m_nMaxFirst = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // The picture follows m_nFirstFrame, so the viewport's contents are never shifted.
    void scrollContentsBy(int dx, int dy) override;

private:
    void OnSize(int width);
    // Makes the frame under client x current, plays its sound and shows it on the canvas.
    void PickFrame(int x);
    // Picks at the event's point when it lies in the client area; false when it does not.
    bool PickFrameAt(QMouseEvent& event);
    void OnScrollAction(int action);
    void SetScrollRange(int maximum);
    // Scrolls as little as keeps the current frame's cell in view; true when it scrolled.
    bool ScrollToCurrentFrame();
    // The part of the view the marker covers on a frame's cell.
    QRect MarkerRect(int frame) const;
    void DrawWaveform(QPainter& dc, int width, int height) const;

    COrvaneDoc& m_doc;
    CMainFrameCalls& m_frame;
    CCommandTable m_commands;
    int m_nMarkedFrame = 0; // the frame the marker was last painted on
};
