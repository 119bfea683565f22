// HTTP client: transfers run on one worker thread (libcurl); each completion
// is queued to the game thread (Director::runOnGameThread) and runs at the
// next step.
//
// Rules it keeps:
// - send() copies the request and returns at once. The completion runs once,
//   on the game thread, unless the client is shut down first.
// - A response has succeeded when the transfer ended and the status is 2xx.
//   Otherwise `error` says why: libcurl's message (refused, time-out, ...),
//   "HTTP status N" (the body is kept), or "reply larger than N bytes".
// - Time-outs (connect, and the whole transfer) are the client's settings at
//   the moment of send(); a value of 0 or less means none.
// - Only http and https are spoken, and redirects are not followed, so an
//   address never reaches another scheme or host than the one it names.
// - A reply body beyond the request's maxResponseBytes ends the transfer.
// - Basic-auth credentials travel in the request's userName and password,
//   handed to libcurl as its own options, never in the address; no log line
//   of the client shows a user name or password, even one put in an address.
// - destroyInstance() ends transfers in flight, joins the worker and drops
//   every completion not yet run, including those already queued to the
//   game thread: no completion runs after it. getInstance() then makes a new
//   client. The process's exit destroys the client too.
// Call getInstance(), send() and destroyInstance() from the game thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct HttpRequest {
    enum class Type { GET };

    std::string url;
    Type type = Type::GET;
    // Whole header lines: "Content-Type: application/json; charset=utf-8".
    std::vector<std::string> headers;
    // The largest body accepted.
    size_t maxResponseBytes = 1 << 20;
    // Basic authentication, sent when userName is not empty.
    std::string userName;
    std::string password;
};

struct HttpResponse {
    bool succeeded = false;
    // 0 when no reply came.
    long statusCode = 0;
    std::string body;
    // Empty when the response succeeded.
    std::string error;
};

using HttpCompletion = std::function<void(const HttpResponse& response)>;

// The address as a log line may show it: any "user:password@" in front of the
// host left out.
std::string urlWithoutCredentials(const std::string& url);

// A value made safe for a query or a path segment by libcurl's escaping:
// every byte but letters, digits and "-._~" becomes %XX (capital hex), so it
// cannot add parameters or change the path. Any thread.
std::string urlEscape(const std::string& value);

class HttpClient {
public:
    static HttpClient* getInstance();
    static void destroyInstance();

    void send(const HttpRequest& request, HttpCompletion completion);

    // Seconds (defaults 10 and 30).
    void setTimeoutForConnect(double seconds);
    double getTimeoutForConnect() const;
    void setTimeoutForRead(double seconds);
    double getTimeoutForRead() const;

    // Requests sent whose completion has not yet been queued.
    size_t pendingCount() const;

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    struct Impl;
    HttpClient();
    ~HttpClient();
    Impl* impl_;
};

}  // namespace engine
