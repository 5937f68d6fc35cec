#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vidmill::test {

// A small HTTP server on 127.0.0.1 or another IPv4 address of this machine (a free
// port) answering GET requests from a table of paths, one connection at a time on a
// thread of its own. Unknown paths get 404.
class LocalHttpServer {
public:
    explicit LocalHttpServer(std::string address = "127.0.0.1");
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // "http://ADDRESS:PORT/"
    std::string BaseUrl() const;
    void Serve(const std::string& path, std::string body);
    void Redirect(const std::string& path, std::string location);
    // Announces the whole body but sends only its first `sent` bytes, then holds the
    // connection until the client goes away or the server stops.
    void Stall(const std::string& path, std::string body, size_t sent);
    // Sends the chunk again and again, waiting intervalMs before each, without
    // announcing a length, until the client goes away or the server stops: an endless
    // body (interval 0) or a trickle.
    void Stream(const std::string& path, std::string chunk, int intervalMs);
    // The head (request line and headers) of every request received so far.
    std::vector<std::string> Requests() const;
    // How many connections reached the server so far, those still waiting to be
    // accepted included.
    int Connections() const;

private:
    struct Route {
        int status = 200;
        std::string body;
        std::string location;
        size_t sent = std::string::npos;  // npos: the whole body
        int repeatMs = -1;                // 0 or more: the body is a chunk sent again after this pause
    };

    void Loop();
    void Answer(int client);
    void Repeat(int client, const Route& route) const;

    std::string address_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;  // guards routes_, requests_ and accepted_ (test thread and server thread)
    std::map<std::string, Route> routes_;
    std::vector<std::string> requests_;
    int accepted_ = 0;
    std::thread thread_;
};

}  // namespace vidmill::test
