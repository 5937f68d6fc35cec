/*
 * A small HTTP server for tests, on a port chosen by the system. One background thread runs Loop,
 * which accepts a connection, lets Answer read the request and reply from the route table, and
 * then closes it. Tests change routes and read requests from their own thread, so the mutex guards
 * those and the connection count. Clients are served one at a time: a stalled or repeating answer
 * keeps others waiting until its client leaves or the server stops.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace vidmill::test {

namespace {

constexpr int kPollMs = 50;

bool SendAll(int socket, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only a part, hence the loop. MSG_NOSIGNAL turns a write to a closed
        // connection into an error instead of a SIGPIPE, which would end the test program.
        const ssize_t sent = send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        done += static_cast<size_t>(sent);
    }
    return true;
}

// Waits up to timeoutMs for the socket to become readable.
bool Readable(int socket, int timeoutMs) {
    pollfd watch{socket, POLLIN, 0};
    return poll(&watch, 1, timeoutMs) > 0;
}

const char* Reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    default: return "Not Found";
    }
}

}  // namespace

LocalHttpServer::LocalHttpServer(std::string address) : address_(std::move(address)) {
    // Non-blocking, so that an accept after a connection went away does not wait.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    socklen_t length = sizeof bound;
    // The port is left at 0, so bind picks a free one and getsockname reads it back for BaseUrl.
    if (listener_ < 0 || inet_pton(AF_INET, address_.c_str(), &bound.sin_addr) != 1 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        throw std::runtime_error("cannot listen on " + address_);
    }
    port_ = ntohs(bound.sin_port);
    thread_ = std::thread(&LocalHttpServer::Loop, this);
}

LocalHttpServer::~LocalHttpServer() {
    stop_.store(true);
    // Joined before the close, since Loop still polls the listener until it sees stop_.
    thread_.join();
    close(listener_);
}

std::string LocalHttpServer::BaseUrl() const { return "http://" + address_ + ":" + std::to_string(port_) + "/"; }

void LocalHttpServer::Serve(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{200, std::move(body), {}, std::string::npos};
}

void LocalHttpServer::Stream(const std::string& path, std::string chunk, int intervalMs) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{200, std::move(chunk), {}, std::string::npos, intervalMs};
}

void LocalHttpServer::Redirect(const std::string& path, std::string location) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{302, {}, std::move(location), std::string::npos};
}

void LocalHttpServer::Stall(const std::string& path, std::string body, size_t sent) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{200, std::move(body), {}, sent};
}

std::vector<std::string> LocalHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int LocalHttpServer::Connections() const {
    std::lock_guard lock(mutex_);
    // A connection still queued while the thread is busy with another client counts as well. The
    // lock keeps Loop from accepting it between the two readings.
    return accepted_ + (Readable(listener_, 0) ? 1 : 0);
}

void LocalHttpServer::Loop() {
    while (!stop_.load()) {
        // Waits without the lock, so tests can set routes meanwhile; the short timeout lets stop_
        // be seen.
        if (!Readable(listener_, kPollMs)) {
            continue;
        }
        int client = -1;
        {
            // Accepted and counted at once, so that Connections() sees each connection once.
            std::lock_guard lock(mutex_);
            client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            accepted_ += client >= 0 ? 1 : 0;
        }
        if (client >= 0) {
            Answer(client);
            close(client);
        }
    }
}

void LocalHttpServer::Answer(int client) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (!Readable(client, 2000)) {
            return;
        }
        const ssize_t got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        head.append(buffer, static_cast<size_t>(got));
    }
    head.resize(head.find("\r\n\r\n"));
    // "GET /path HTTP/1.1"
    const size_t start = head.find(' ') + 1;
    // For "GET /path HTTP/1.1" start is 4 and the next space is at 9, so the 5 characters of /path
    // are taken. Routes have to match this text exactly, with the leading slash.
    const std::string path = head.substr(start, head.find(' ', start) - start);
    Route route{404, {}, {}, std::string::npos};
    {
        std::lock_guard lock(mutex_);
        // Noted before the answer goes out, so a client that has its reply finds the request in
        // Requests(). The route is copied, so that sending needs no lock.
        requests_.push_back(head);
        if (const auto found = routes_.find(path); found != routes_.end()) {
            route = found->second;
        }
    }
    std::string response = "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) + "\r\n";
    if (!route.location.empty()) {
        response += "Location: " + route.location + "\r\n";
    }
    if (route.repeatMs >= 0) {
        if (SendAll(client, response + "Connection: close\r\n\r\n")) {
            Repeat(client, route);
        }
        return;
    }
    // Announces the full length even when less is sent: after a Stall with 3072 of 12288 bytes the
    // client keeps waiting for 9216 more.
    response += "Content-Length: " + std::to_string(route.body.size()) + "\r\nConnection: close\r\n\r\n";
    response += route.body.substr(0, route.sent);
    if (!SendAll(client, response) || route.sent == std::string::npos) {
        return;
    }
    // A stalled answer: wait for the client to give up (it closes, recv gives 0).
    while (!stop_.load()) {
        if (Readable(client, kPollMs) && recv(client, buffer, sizeof buffer, 0) <= 0) {
            return;
        }
    }
}

void LocalHttpServer::Repeat(int client, const Route& route) const {
    char buffer[256];
    while (!stop_.load()) {
        // The pause doubles as a look for the client's going away.
        if (Readable(client, route.repeatMs) && recv(client, buffer, sizeof buffer, MSG_DONTWAIT) == 0) {
            return;
        }
        if (!SendAll(client, route.body)) {
            return;
        }
    }
}

}  // namespace vidmill::test
