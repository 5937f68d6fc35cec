#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <unistd.h>

namespace vidmill {

namespace {

// A request: this line, one percent-encoded file URL per line, then an empty line.
constexpr char kRequest[] = "come-forward\n";
constexpr char kAnswer[] = "ok\n";
// A request larger than this is not from a copy of the program.
constexpr qint64 kMaxRequest = 4 * 1024 * 1024;

QString LockPath(const QString& name) {
    // The user's runtime folder when the session has one, else the temporary folder.
    QString folder = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")
                         ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                         : QString();
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return folder + QLatin1Char('/') + name + QStringLiteral(".lock");
}

QByteArray EncodeRequest(const QStringList& files) {
    QByteArray request(kRequest);
    for (const QString& file : files) {
        request += QUrl::fromLocalFile(file).toEncoded() + '\n';
    }
    return request + '\n';
}

QStringList DecodeFiles(const QByteArray& request) {
    QStringList files;
    const QList<QByteArray> lines = request.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].isEmpty()) {
            files << QUrl::fromEncoded(lines[i]).toLocalFile();
        }
    }
    return files;
}

}  // namespace

QString SingleInstance::DefaultName() {
    return QStringLiteral("TAVRIL_CONVERTER_2009-%1").arg(static_cast<qulonglong>(::getuid()));
}

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name), lock_(LockPath(name)) {
    // A lock left by a copy that died is taken over at once.
    lock_.setStaleLockTime(0);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
}

bool SingleInstance::Claim() {
    if (!lock_.tryLock(0)) {
        return false;
    }
    // A socket file left by a copy that died would block listening.
    QLocalServer::removeServer(name_);
    server_.listen(name_);
    return true;
}

void SingleInstance::Release() {
    server_.close();
    lock_.unlock();
}

bool SingleInstance::HandOver(const QStringList& files, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running copy may hold the lock a moment before it listens.
    for (;;) {
        socket.connectToServer(name_);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(50);
    }
    socket.write(EncodeRequest(files));
    socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
    QByteArray answer;
    while (!answer.endsWith('\n') && socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        answer += socket.readAll();
    }
    return answer == kAnswer;
}

void SingleInstance::OnConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QByteArray request = socket->property("request").toByteArray() + socket->readAll();
            if (request.size() > kMaxRequest || !request.startsWith(QByteArray(kRequest).left(request.size()))) {
                socket->abort();
                return;
            }
            socket->setProperty("request", request);
            if (!request.endsWith("\n\n")) {
                return;
            }
            emit comeForward(DecodeFiles(request));
            socket->write(kAnswer);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

}  // namespace vidmill
