#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Acts on the modal dialog once its event loop runs. Should the act leave it open, the guard closes
// it after a while so a failing test cannot hang; the guard goes with this object.
class WhenModal {
public:
    explicit WhenModal(std::function<void(QDialog&)> act) {
        QTimer::singleShot(0, &m_guard, [act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
        m_guard.setSingleShot(true);
        m_guard.callOnTimeout([] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialog->done(-1);
            }
        });
        m_guard.start(5000);
    }

private:
    QTimer m_guard;
};
