#pragma once

#include "EventPump.h"

#include <QObject>

// Lets the windows handle their waiting events between two frames of playback: painting, the mouse,
// window moves, timers. A key press ends playback instead of reaching its widget or a shortcut; keys
// pressed with Alt, and keys for a dialog or menu opened meanwhile, are left alone. A mouse press ends
// playback too, and neither it nor its release reaches a widget: a click meant for the frame on screen
// never acts on the one playing next.
class QtEventPump : public QObject, public EventPump {
    Q_OBJECT

public:
    Pending DispatchPending() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_keyDown = false;
    bool m_mouseDown = false;
    bool m_awaitingRelease = false; // a press was taken: its release is taken too, also after playback
    bool m_quit = false;
};
