/*
 * A vertical splitter whose panes can't be collapsed, with a handle that ignores drags once the
 * pointer passes kMaxTrackY.
 */
#include "CFrameSplitter.h"

#include <QMouseEvent>

CFrameSplitter::CFrameSplitter(QWidget* parent) : QSplitter(Qt::Vertical, parent) {
    setChildrenCollapsible(false);
}

QSplitterHandle* CFrameSplitter::createHandle() { return new CFrameSplitterHandle(orientation(), this); }

void CFrameSplitterHandle::mouseMoveEvent(QMouseEvent* event) {
    const QPoint inSplitter = mapTo(splitter(), event->position().toPoint());
    if (inSplitter.y() > CFrameSplitter::kMaxTrackY) {
        // The event is accepted but not passed on, so the bar stays where it is.
        event->accept();
        return;
    }
    QSplitterHandle::mouseMoveEvent(event);
}
