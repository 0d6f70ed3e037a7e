#pragma once

#include <QWidget>

// The caption a window shows: its title with the "[*]" placeholder turned into "*" while the window
// is marked modified, and left out otherwise.
inline QString ShownTitle(const QWidget& window) {
    QString title = window.windowTitle();
    return title.replace(QStringLiteral("[*]"), window.isWindowModified() ? QStringLiteral("*") : QString());
}
