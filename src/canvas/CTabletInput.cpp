/*
 * Tracks whether a pressure stylus is present and passes the pen pressure of the latest tablet
 * event to the next pointer message that reads it. Detect sets tablet mode from the device list
 * and shows the no-tablet notice at most once per run, through a flag at file scope. OnTabletEvent
 * stores a pending pressure scaled to 0 to 255 and can switch tablet mode on. ReadTabletPressure
 * uses up that pending value whatever it returns, so each tablet event feeds at most one read.
 */
#include "CTabletInput.h"

#include "framework/CPrompt.h"

#include <QInputDevice>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
// Shared by every instance and by the static accessors, so repeated Detect calls in one run show
// the notice only once.
bool g_noticeShown = false;
}

void CTabletInput::SetNoticeShown(bool shown) { g_noticeShown = shown; }

bool CTabletInput::NoticeShown() {
    return g_noticeShown;
}

bool CTabletInput::IsPressureStylus(const QInputDevice* device) {
    // A null device, or one without a pressure axis, is never treated as a stylus, whatever type
    // it reports.
    if (device == nullptr || !device->capabilities().testFlag(QInputDevice::Capability::Pressure)) {
        return false;
    }
    const QInputDevice::DeviceType type = device->type();
    return type == QInputDevice::DeviceType::Stylus || type == QInputDevice::DeviceType::Airbrush;
}

void CTabletInput::Detect(CPrompt& prompt) { Detect(prompt, QInputDevice::devices()); }

void CTabletInput::Detect(CPrompt& prompt, const QList<const QInputDevice*>& devices) {
    for (const QInputDevice* device : devices) {
        if (IsPressureStylus(device)) {
            m_bTabletOn = true;
            return;
        }
    }
    m_bTabletOn = false;
    if (!g_noticeShown) {
        g_noticeShown = true;
        prompt.Message(kNoTablet);
    }
}

void CTabletInput::OnTabletEvent(const QTabletEvent& event) {
    if (!IsPressureStylus(event.pointingDevice())) {
        return;
    }
    m_bTabletOn = true;
    // Pressure is clamped to [0, 1] and rounded to 0..255; 0.5 gives lround(127.5) = 128.
    m_nPending = int(std::lround(std::clamp(event.pressure(), 0.0, 1.0) * 255.0));
}

int CTabletInput::ReadTabletPressure(const QInputDevice* device, const QWidget& window) {
    // The pending value is cleared before any check, so a read that is turned down for a mouse or
    // a minimised window still uses up the tablet event's pressure.
    const int pressure = m_nPending;
    m_nPending = -1; // one pointer message per tablet event
    // window() reaches the top-level window, so minimising the main window stops pressure even
    // when the widget passed in is a child canvas.
    if (!m_bTabletOn || window.window()->isMinimized() || !IsPressureStylus(device)) {
        return -1;
    }
    return pressure;
}
