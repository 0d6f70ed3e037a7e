#pragma once

#include <QList>

class CPrompt;
class QInputDevice;
class QTabletEvent;
class QWidget;

// The pen pressure for the canvas. A stylus with a pressure axis is the tablet, whatever its maker;
// each pointer message takes the pressure of the tablet event that came with it.
class CTabletInput {
public:
    static constexpr const char* kNoTablet = "No Tablet services are available";

    // Looks for a pressure stylus among the input devices. Without one the notice is shown, once in
    // the program's run (the main window marks it as shown when an earlier start showed it), and the
    // canvas paints at full intensity.
    void Detect(CPrompt& prompt);
    void Detect(CPrompt& prompt, const QList<const QInputDevice*>& devices);
    // Marks the notice as shown (or not yet shown) for the rest of the run.
    static void SetNoticeShown(bool shown);
    // Whether the notice has been shown, or marked as shown, in this run.
    static bool NoticeShown();

    bool IsOn() const { return m_bTabletOn; }
    // Keeps the pressure of a tablet event for the pointer message Qt makes from it. A pen met only
    // now (plugged in after start, or known only once near the tablet) turns tablet mode on.
    void OnTabletEvent(const QTabletEvent& event);
    // The pressure for one pointer message from `device`: 0 to 255, or -1 when there is none (a
    // mouse, no tablet event, or the window minimised).
    int ReadTabletPressure(const QInputDevice* device, const QWidget& window);

private:
    static bool IsPressureStylus(const QInputDevice* device);

    bool m_bTabletOn = false;
    int m_nPending = -1;
};
