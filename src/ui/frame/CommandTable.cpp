/*
 * Keeps handlers and rules by command id and makes one QAction per id on demand. A triggered
 * action calls Execute, which looks the id up and runs its handler, while Update pulls the states
 * from the rules.
 */
#include "CommandTable.h"

#include <QAction>

namespace vidmill {

CommandTable::CommandTable(QObject* parent) : QObject(parent) {}

void CommandTable::SetHandler(int id, Handler handler, Rule enabled, Rule checked) {
    entries_[id] = Entry{std::move(handler), std::move(enabled), std::move(checked)};
    if (const auto found = actions_.find(id); found != actions_.end()) {
        UpdateAction(id, found->second);
    }
}

// Actions already made for these ids take up the rule at the next Update().
void CommandTable::SetRangeHandler(int first, int last, Handler handler, Rule enabled) {
    ranges_.push_back(Range{first, last, Entry{std::move(handler), std::move(enabled), {}}});
}

// A single entry wins over a range, and the earlier of two overlapping ranges wins. Adding a range
// can invalidate a returned pointer.
const CommandTable::Entry* CommandTable::Find(int id) const {
    if (const auto found = entries_.find(id); found != entries_.end()) {
        return &found->second;
    }
    for (const Range& range : ranges_) {
        if (id >= range.first && id <= range.last) {
            return &range.entry;
        }
    }
    return nullptr;
}

bool CommandTable::IsHandled(int id) const { return Find(id) != nullptr; }

QAction* CommandTable::Action(int id) {
    if (const auto found = actions_.find(id); found != actions_.end()) {
        return found->second;
    }
    auto* action = new QAction(this);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    actions_[id] = action;
    UpdateAction(id, action);
    return action;
}

bool CommandTable::Execute(int id) {
    const Entry* entry = Find(id);
    // The rule is asked again here, because an action's state may be out of date since the last
    // Update().
    if (entry == nullptr || !entry->handler || (entry->enabled && !entry->enabled(id))) {
        return false;
    }
    // Copied: the handler may replace the table's entries.
    const Handler handler = entry->handler;
    handler(id);
    return true;
}

void CommandTable::UpdateAction(int id, QAction* action) const {
    const Entry* entry = Find(id);
    action->setEnabled(entry != nullptr && entry->handler && (!entry->enabled || entry->enabled(id)));
    if (entry != nullptr && entry->checked) {
        action->setCheckable(true);
        // setChecked does not emit triggered, so refreshing cannot run the command.
        action->setChecked(entry->checked(id));
    }
}

void CommandTable::Update() {
    for (const auto& [id, action] : actions_) {
        UpdateAction(id, action);
    }
    emit updated();
}

}  // namespace vidmill
