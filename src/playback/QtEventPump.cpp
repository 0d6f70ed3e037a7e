#include "QtEventPump.h"

#include <QApplication>
#include <QKeyEvent>

EventPump::Pending QtEventPump::DispatchPending() {
    m_keyDown = false;
    m_mouseDown = false;
    m_quit = false;
    qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!m_awaitingRelease) {
        qApp->removeEventFilter(this);
    }
    if (m_quit || QCoreApplication::closingDown()) {
        return Pending::Quit;
    }
    if (m_keyDown) {
        return Pending::KeyDown;
    }
    return m_mouseDown ? Pending::MouseDown : Pending::Nothing;
}

bool QtEventPump::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Quit:
        // Noted, and passed on: the application's event loop still has to end.
        m_quit = true;
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // A dialog or menu opened from a click between frames runs its own loop and takes its keys.
        if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr) {
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // Taken by the focus widget, as far as the shortcuts can tell: keys never reach them now.
            event->accept();
            return true;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // Alt and Alt combinations are system keys: they do not end playback.
        if (key->key() == Qt::Key_Alt || (key->modifiers() & Qt::AltModifier)) {
            return false;
        }
        m_keyDown = true;
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TabletPress:
    case QEvent::NonClientAreaMouseButtonPress:
        if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr) {
            return false;
        }
        m_mouseDown = true;
        m_awaitingRelease = true;
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::TabletRelease:
    case QEvent::NonClientAreaMouseButtonRelease:
        if (!m_awaitingRelease) {
            return false;
        }
        if (static_cast<QSinglePointEvent*>(event)->buttons() == Qt::NoButton) {
            m_awaitingRelease = false;
            qApp->removeEventFilter(this);
        }
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
