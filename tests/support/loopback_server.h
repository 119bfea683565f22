// A one-request-per-connection HTTP server on 127.0.0.1, port 0, for tests
// of HTTP clients. The handler gets the request head and gives the reply; a
// negative status closes the connection without a reply, and a delayed reply
// is dropped when the client hangs up first.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// Serves one connection at a time on its own thread. The constructor binds, listens and reads back
// the port before it starts serve(), which reads a head, stores it, asks the handler, waits out
// any delay and replies. The handler runs on the server thread, so state it shares with the test
// needs its own protection. heads_ is guarded by mutex_, while stop_ and hangups_ are atomic.
// Short poll timeouts let the loops notice stop_, so the destructor's join can finish once the
// handler has returned.
class LoopbackServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        int delayMs = 0;
    };
    using Handler = std::function<Reply(const std::string& head)>;

    // `extraHeaders`: whole header lines, each ending in "\r\n", sent with
    // every reply.
    explicit LoopbackServer(Handler handler, std::string extraHeaders = {})
        : handler_(std::move(handler)), extraHeaders_(std::move(extraHeaders)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port; getsockname below finds out which.
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, when the socket is listening and all members exist, including those
        // declared after thread_.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        // stop_ must be set before the join, or serve() would not end. The listening socket is
        // closed after it, so the loop never polls a closed descriptor.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    // path needs its leading slash, as it is joined straight to the port.
    std::string url(const std::string& path = "/") const { return "http://" + host() + path; }
    // Clients that went away while their reply was delayed.
    int hangups() const { return hangups_; }
    // Returns a copy made under the lock, so a test may read it while the server goes on adding
    // heads.
    std::vector<std::string> heads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return heads_;
    }

private:
    static std::string reason(int status) { return status == 200 ? "OK" : "Status"; }

    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string head;
            char buf[512];
            // A head can arrive in pieces, so the blank line is looked for in all the text so far.
            // If the client closes early, the partial head is still stored and handed to the
            // handler.
            while (head.find("\r\n\r\n") == std::string::npos && !stop_) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 20) <= 0) continue;
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Stored before the reply is sent, so a client that has its reply will find its
                // head in heads().
                heads_.push_back(head);
            }
            const Reply r = handler_(head);
            bool gone = false;
            // The delay is counted in rounds of 10 ms: a delayMs of 25 gives up to three, at 0, 10
            // and 20. A readable socket whose recv gives no bytes means the client has gone.
            for (int waited = 0; waited < r.delayMs && !stop_ && !gone; waited += 10) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 10) > 0 && ::recv(c, buf, sizeof buf, 0) <= 0) gone = true;
            }
            if (gone) ++hangups_;
            if (r.status >= 0 && !stop_ && !gone) {
                // Status 404 with body "no" starts "HTTP/1.1 404 Status" and carries a length of
                // 2. MSG_NOSIGNAL keeps a vanished client from ending the test program with
                // SIGPIPE.
                const std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) +
                                        "\r\n" + extraHeaders_ +
                                        "Content-Length: " + std::to_string(r.body.size()) +
                                        "\r\nConnection: close\r\n\r\n" + r.body;
                ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
            }
            ::close(c);
        }
    }

    Handler handler_;
    std::string extraHeaders_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> hangups_{0};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
};

// A loopback port that nothing listens on.
inline int closedPort() {
    // The socket is bound to learn a free port number but never listens, and it is closed before
    // the number is returned.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace test_support
