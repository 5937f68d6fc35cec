/*
 * Asks a D-Bus service first and starts a plainer substitute when no proper reply comes. Both
 * calls block the calling thread until the reply or the time limit.
 */
#include "QtDesktopShell.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace vidmill {

bool QtDesktopShell::OpenFolderAndSelect(const std::string& path) {
    const QString file = QString::fromStdString(path);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a start-up id, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return true;
    }
    // Reached on an error reply or after three seconds without one; for "/v/out.avi" it opens "/v"
    // with nothing selected.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

int QtDesktopShell::ShutdownComputer() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    // Interactive: the session's policy agent may ask for a password.
    call << true;
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return 0;
    }
    // Here 0 means only that systemctl was started, not that it succeeded; -1 means that it could
    // not be started.
    return QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("poweroff")}) ? 0 : -1;
}

}  // namespace vidmill
