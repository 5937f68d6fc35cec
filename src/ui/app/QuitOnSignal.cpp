/*
 * Turns a signal into an ordinary event: the handler writes a byte to one end of a socket pair,
 * and a notifier on the other end calls OnSignalled in the event loop. The pair is shared by the
 * whole process, so only one object may exist at a time.
 */
#include "QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vidmill {
namespace {

// The handler may only write to a descriptor; the event loop reads the other end.
int g_signalPipe[2] = {-1, -1};

constexpr std::array<int, 3> kQuitSignals = {SIGTERM, SIGINT, SIGHUP};

void OnQuitSignal(int) {
    const char byte = 1;
    // A failed write on a full socket loses nothing, as the unread bytes already wake the
    // notifier.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

}  // namespace

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0) {
        // No handlers are installed then, and the null notifier_ tells the destructor there is
        // nothing to close.
        return;
    }
    notifier_ = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignal::OnSignalled);
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kQuitSignals) {
        sigaction(signal, &action, nullptr);
    }
}

QuitOnSignal::~QuitOnSignal() {
    // Handlers go first, so that none writes to a closed descriptor.
    for (const int signal : kQuitSignals) {
        std::signal(signal, SIG_DFL);
    }
    if (notifier_ != nullptr) {
        delete notifier_;
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
}

void QuitOnSignal::OnSignalled() {
    char bytes[16];
    // Empties the socket, or the notifier would fire again; the non-blocking read ends the loop.
    while (::read(g_signalPipe[1], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}

}  // namespace vidmill
