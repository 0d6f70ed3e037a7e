#pragma once

// What playback does between two frames: lets the windows handle the events waiting for them, and says
// whether a key or a mouse button was pressed meanwhile (neither is handled) or the program is quitting.
class EventPump {
public:
    enum class Pending { Nothing, KeyDown, MouseDown, Quit };

    virtual ~EventPump() = default;
    virtual Pending DispatchPending() = 0;
};
