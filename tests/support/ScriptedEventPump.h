#pragma once

#include "playback/EventPump.h"

#include <deque>
#include <functional>

// Test double of what happens between frames: runs the test's action (a click, a command) and answers
// from a script, Nothing once it runs out.
class ScriptedEventPump : public EventPump {
public:
    void Then(Pending pending) { m_script.push_back(pending); }
    // Runs before each answer, with the number of the call (1 for the first frame).
    void OnDispatch(std::function<void(int)> action) { m_action = std::move(action); }

    Pending DispatchPending() override {
        ++m_calls;
        if (m_action) {
            m_action(m_calls);
        }
        if (m_script.empty()) {
            return Pending::Nothing;
        }
        const Pending pending = m_script.front();
        m_script.pop_front();
        return pending;
    }
    int Calls() const { return m_calls; }

private:
    std::deque<Pending> m_script;
    std::function<void(int)> m_action;
    int m_calls = 0;
};
