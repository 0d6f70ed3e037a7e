#pragma once

#include "EventPump.h"

#include <QObject>

// Lets the windows handle their waiting events between two frames of playback: painting, the mouse,
// window moves, timers. A key press ends playback instead of reaching its widget or a shortcut; keys
// pressed with Alt, and keys for a dialog or menu opened meanwhile, are left alone.
class QtEventPump : public QObject, public EventPump {
    Q_OBJECT

public:
    Pending DispatchPending() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_keyDown = false;
    bool m_quit = false;
};
