// An HTTP server on 127.0.0.1 at a port of the system's choosing (cpp-httplib),
// for tests of HTTP clients: one request per connection, GET only. The
// handler gets the request head and gives the reply. A reply can hold its
// body back (a client that hangs up meanwhile is counted and gets no more)
// or stop part-way through its body and close the connection. The handler
// may run on several of the server's threads at once.
#pragma once

#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class LoopbackServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        // The body waits this long after the status and headers have gone
        // (without a body, the whole reply waits).
        int delayMs = 0;
        // When not negative: only this many bytes of the body are sent, then
        // the connection is closed.
        long cutAfter = -1;
    };
    // `head`: the request line and the header lines as a client sends them
    // (the target as it came, undecoded; headers in name order), each ending
    // in "\r\n", then an empty line.
    using Handler = std::function<Reply(const std::string& head)>;

    explicit LoopbackServer(Handler handler, std::string contentType = "text/plain")
        : handler_(std::move(handler)), contentType_(std::move(contentType)) {
        // The server sets SIGPIPE to be ignored, which its writes need. A
        // handler that was there (a JVM's, which ignores it too) is put
        // back, so the JVM does not find its own replaced.
        struct sigaction pipe {};
        ::sigaction(SIGPIPE, nullptr, &pipe);
        server_ = std::make_unique<httplib::Server>();
        if (pipe.sa_handler != SIG_DFL) ::sigaction(SIGPIPE, &pipe, nullptr);
        server_->set_keep_alive_max_count(1);
        server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] {
            if (port_ > 0) server_->listen_after_bind();
            ended_ = true;
        });
        // stop() is a no-op until the server runs.
        while (!server_->is_running() && !ended_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        stop_ = true;
        server_->stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path = "/") const { return "http://" + host() + path; }
    // Clients that went away while their reply was held back.
    int hangups() const { return hangups_; }
    std::vector<std::string> heads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return heads_;
    }
    // The query parameters of each request as the server decodes them.
    std::vector<httplib::Params> queries() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return queries_;
    }

private:
    static std::string headOf(const httplib::Request& req) {
        std::string head = req.method + " " + req.target + " " + req.version + "\r\n";
        for (const auto& h : req.headers) {
            // The server's own notes on the connection, not sent by the client.
            if (h.first == "LOCAL_ADDR" || h.first == "LOCAL_PORT" || h.first == "REMOTE_ADDR" ||
                h.first == "REMOTE_PORT")
                continue;
            head += h.first + ": " + h.second + "\r\n";
        }
        return head + "\r\n";
    }

    void serve(const httplib::Request& req, httplib::Response& res) {
        const std::string head = headOf(req);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            heads_.push_back(head);
            queries_.push_back(req.params);
        }
        const Reply r = handler_(head);
        res.status = r.status;
        if (r.body.empty() || (r.delayMs <= 0 && r.cutAfter < 0)) {
            // Without a body to hold back the whole reply waits.
            for (int waited = 0; waited < r.delayMs && !stop_; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content(r.body, contentType_);
            return;
        }
        res.set_content_provider(
            r.body.size(), contentType_, [this, r](size_t, size_t, httplib::DataSink& sink) {
                for (int waited = 0; waited < r.delayMs; waited += 10) {
                    if (stop_) return false;
                    if (!sink.is_writable()) {
                        ++hangups_;
                        return false;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                const size_t n =
                    r.cutAfter < 0 ? r.body.size() : std::min(r.body.size(), static_cast<size_t>(r.cutAfter));
                if (n > 0) sink.write(r.body.data(), n);
                return n == r.body.size();
            });
    }

    Handler handler_;
    std::string contentType_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<int> hangups_{0};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
    std::vector<httplib::Params> queries_;
};

// A loopback port that nothing listens on: that of a server stopped again.
inline int closedPort() {
    LoopbackServer gone([](const std::string&) { return LoopbackServer::Reply{}; });
    return gone.port();
}

}  // namespace test_support
