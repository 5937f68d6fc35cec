#pragma once

#include <QObject>
#include <functional>
#include <map>

class QAction;

namespace vidmill {

// One action per command id, shared by menus, accelerators and tool buttons, with the
// handler that carries the command out and the rules for its enabled and checked
// states. A command nobody handles yet stays disabled.
class CommandTable : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int id)>;
    using Rule = std::function<bool(int id)>;

    explicit CommandTable(QObject* parent = nullptr);

    // Handles one command. Without an enabled rule it is enabled; with a checked rule
    // its action is checkable.
    void SetHandler(int id, Handler handler, Rule enabled = {}, Rule checked = {});
    // Handles every id from first to last.
    void SetRangeHandler(int first, int last, Handler handler, Rule enabled = {});
    bool IsHandled(int id) const;

    // The command's action, made on first use.
    QAction* Action(int id);
    // Runs the handler when the command is handled and enabled.
    bool Execute(int id);
    // Refreshes every action's enabled and checked state from the rules.
    void Update();

signals:
    // After Update, for controls that mirror a command (tool buttons).
    void updated();

private:
    struct Entry {
        Handler handler;
        Rule enabled;
        Rule checked;
    };
    struct Range {
        int first;
        int last;
        Entry entry;
    };
    const Entry* Find(int id) const;
    void UpdateAction(int id, QAction* action) const;

    std::map<int, Entry> entries_;
    std::vector<Range> ranges_;
    std::map<int, QAction*> actions_;
};

}  // namespace vidmill
