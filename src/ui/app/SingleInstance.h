#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

namespace vidmill {

// Makes sure one copy of the program runs per user. The first copy holds a lock file
// and listens on a local socket that only this user may open; a later copy hands its
// files over through the socket and asks the first copy to come forward.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The name every copy of the program shares for this user.
    static QString DefaultName();

    explicit SingleInstance(const QString& name = DefaultName(), QObject* parent = nullptr);

    // True when this is the only copy; it then answers later copies until destroyed.
    bool Claim();
    // From a later copy: sends the files and the request to come forward, and waits up
    // to the time limit for the running copy to handle them. True when it did.
    bool HandOver(const QStringList& files, int timeoutMs = 2000);
    // Stops answering and lets the next copy claim the name.
    void Release();

signals:
    // A later copy asked this one to come forward, handing over its files.
    void comeForward(const QStringList& files);

private:
    void OnConnection();

    QString name_;
    QLockFile lock_;
    QLocalServer server_;
};

}  // namespace vidmill
