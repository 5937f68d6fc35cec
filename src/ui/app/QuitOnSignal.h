// Ends the event loop when the session or a terminal asks the program to end (SIGTERM, SIGINT,
// SIGHUP), so the normal shut-down runs: jobs stopped, settings and window placement saved.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace vidmill {

class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

private:
    void OnSignalled();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vidmill
