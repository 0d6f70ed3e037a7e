#pragma once

#include <functional>
#include <map>

// The state an update rule gives a command's menu item and button.
struct CCmdUI {
    bool enabled = true;
    bool checked = false;
    void Enable(bool on = true) { enabled = on; }
    void SetCheck(bool on = true) { checked = on; }
};

// Numeric command ids bound to their handlers and update rules. The update rule runs before every
// dispatch, whether the command came from a menu, a button or a key, so a disabled command does nothing
// and handlers may rely on their rule for their bounds.
class CCommandTable {
public:
    using Handler = std::function<void()>;
    using UpdateRule = std::function<void(CCmdUI&)>;

    // Registers a command; without a rule the command is always enabled and never checked.
    void Add(int id, Handler handler, UpdateRule rule = {});

    bool Has(int id) const { return m_commands.count(id) != 0; }
    // The command's current state; an id without a handler is disabled.
    CCmdUI Query(int id) const;
    // Runs the command if its rule enables it; true when it ran.
    bool Execute(int id) const;

private:
    struct Entry {
        Handler handler;
        UpdateRule rule;
    };
    std::map<int, Entry> m_commands;
};
