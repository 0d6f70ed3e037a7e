#pragma once

#include <QSplitter>
#include <QSplitterHandle>

// The main window's two stacked panes. The split bar follows the pointer only while the pointer is
// at most 100 pixels below the top of the pane area; past that the bar stays where it was last drawn.
class CFrameSplitter : public QSplitter {
    Q_OBJECT

public:
    static constexpr int kMaxTrackY = 100;

    explicit CFrameSplitter(QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};

// The split bar of CFrameSplitter.
class CFrameSplitterHandle : public QSplitterHandle {
    Q_OBJECT

public:
    CFrameSplitterHandle(Qt::Orientation orientation, QSplitter* parent) : QSplitterHandle(orientation, parent) {}

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};
