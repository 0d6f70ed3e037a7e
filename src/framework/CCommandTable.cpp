#include "CCommandTable.h"

void CCommandTable::Add(int id, Handler handler, UpdateRule rule) {
    m_commands[id] = Entry{std::move(handler), std::move(rule)};
}

CCmdUI CCommandTable::Query(int id) const {
    CCmdUI ui;
    const auto it = m_commands.find(id);
    if (it == m_commands.end()) {
        ui.Enable(false);
    } else if (it->second.rule) {
        it->second.rule(ui);
    }
    return ui;
}

bool CCommandTable::Execute(int id) const {
    if (!Query(id).enabled) {
        return false;
    }
    // Copy the handler: it may replace the table's entries while it runs.
    const Handler handler = m_commands.at(id).handler;
    handler();
    return true;
}
