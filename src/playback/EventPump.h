#pragma once

// What playback does between two frames: lets the windows handle the events waiting for them, and says
// whether a key was pressed meanwhile (the key itself is not handled) or the program is quitting.
class EventPump {
public:
    enum class Pending { Nothing, KeyDown, Quit };

    virtual ~EventPump() = default;
    virtual Pending DispatchPending() = 0;
};
