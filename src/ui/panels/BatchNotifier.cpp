/*
 * Sends desktop notifications over the session bus and reports clicks on them. The service's reply
 * brings an id, which is kept to replace that notification next time and to recognise its click.
 */
#include "BatchNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

namespace vidmill {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

bool BatchNotifier::Notify(const QString& title, const QString& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    if (!listening_) {
        // If connecting fails the flag stays false, and the next notification tries again.
        listening_ = bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                                 SLOT(OnActionInvoked(uint, QString)));
    }
    // The id sent along is 0 at first, which asks for a new notification; later it names the one
    // to replace. The final -1 leaves the display time to the service.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The "default" action is what a click on the notification itself invokes.
    call << QGuiApplication::applicationDisplayName() << lastId_ << QStringLiteral("vidmill") << title << text
         << QStringList{QStringLiteral("default"), title} << QVariantMap() << -1;
    // Asynchronous, so that a slow notification service never holds the window up.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<uint> reply = *done;
        // After a failed call the earlier id stays in use.
        if (reply.isValid()) {
            lastId_ = reply.value();
        }
        done->deleteLater();
    });
    // True means the call was sent, not that the notification was shown.
    return true;
}

void BatchNotifier::OnActionInvoked(uint id, const QString& action) {
    if (id == lastId_ && action == QLatin1String("default")) {
        emit clicked();
    }
}

}  // namespace vidmill
