#pragma once

#include <QObject>
#include <QString>

namespace vidmill {

// Tells the user on the desktop that a batch of conversions has ended while the
// window was out of sight; clicking the notification asks for the window.
class BatchNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Shows the notification; false when there is no session bus to reach the desktop's
    // notification service.
    virtual bool Notify(const QString& title, const QString& text);

signals:
    void clicked();

private slots:
    void OnActionInvoked(uint id, const QString& action);

private:
    bool listening_ = false;
    uint lastId_ = 0;
};

}  // namespace vidmill
