// The HTTP client against a loopback server: replies, failures, time-outs,
// completions on the game thread at the next step, and shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/http_client.h"
#include "engine/scene/director.h"
#include "loopback_server.h"

using namespace engine;

namespace {

using test_support::closedPort;
using test_support::LoopbackServer;

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A proxy from the environment would take loopback requests elsewhere.
        for (const char* v :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(v);
        Director::getInstance()->reset();
        HttpClient::destroyInstance();
    }
    void TearDown() override {
        HttpClient::destroyInstance();
        Director::getInstance()->reset();
    }

    // Steps the director until the completion has run (or about 5 s passed).
    static void stepUntil(const bool& done) {
        for (int i = 0; i < 500 && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Director::getInstance()->step(1.0f / 60.0f);
        }
    }

    struct Outcome {
        bool done = false;
        HttpResponse response;
        std::thread::id thread;
    };
    static HttpCompletion record(Outcome& out) {
        return [&out](const HttpResponse& r) {
            out.done = true;
            out.response = r;
            out.thread = std::this_thread::get_id();
        };
    }
    static HttpRequest get(const std::string& url) {
        HttpRequest r;
        r.url = url;
        return r;
    }
};

TEST_F(HttpTest, SuccessRunsTheCompletionOnTheGameThreadAtAStep) {
    LoopbackServer server([](const std::string&) { return LoopbackServer::Reply{200, "{\"status\":200}"}; });
    HttpRequest request = get(server.url("/adPivot/x?a=1"));
    request.headers = {"Content-Type: application/json; charset=utf-8", "X-Probe: yes"};
    Outcome out;
    HttpClient::getInstance()->send(request, record(out));

    // Nothing runs without a step, however long the transfer has been done.
    for (int i = 0; i < 50 && HttpClient::getInstance()->pendingCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(out.done);

    stepUntil(out.done);
    ASSERT_TRUE(out.done);
    EXPECT_EQ(out.thread, std::this_thread::get_id());
    EXPECT_TRUE(out.response.succeeded);
    EXPECT_EQ(out.response.statusCode, 200);
    EXPECT_EQ(out.response.body, "{\"status\":200}");
    EXPECT_EQ(out.response.error, "");

    ASSERT_EQ(server.heads().size(), 1u);
    const std::string head = server.heads()[0];
    EXPECT_EQ(head.rfind("GET /adPivot/x?a=1 HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("Content-Type: application/json; charset=utf-8\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("X-Probe: yes\r\n"), std::string::npos) << head;
}

TEST_F(HttpTest, CredentialsGoAsBasicAuthAndNeverIntoALogLine) {
    LoopbackServer server([](const std::string&) { return LoopbackServer::Reply{200, "ok"}; });
    HttpRequest request = get(server.url("/x"));
    request.userName = "adpivot";
    request.password = "s3cr:t@x";
    Outcome out;
    HttpClient::getInstance()->send(request, record(out));
    stepUntil(out.done);
    ASSERT_TRUE(out.response.succeeded) << out.response.error;
    ASSERT_EQ(server.heads().size(), 1u);
    // Basic auth of "adpivot:s3cr:t@x"; the address stays as given.
    EXPECT_NE(server.heads()[0].find("Authorization: Basic YWRwaXZvdDpzM2NyOnRAeA==\r\n"), std::string::npos)
        << server.heads()[0];
    EXPECT_EQ(server.heads()[0].rfind("GET /x HTTP/1.1\r\n", 0), 0u);

    struct Case {
        const char* url;
        const char* logged;
    };
    for (const Case& c :
         {Case{"http://user:pw@host:8/p?q=a@b#f", "http://host:8/p?q=a@b#f"},
          Case{"http://a@b:c@host", "http://host"}, Case{"https://host/p@q", "https://host/p@q"},
          Case{"user:pw@host/x", "host/x"}, Case{"http://host?x=@", "http://host?x=@"}, Case{"", ""}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(urlWithoutCredentials(c.url), c.logged);
    }
}

TEST_F(HttpTest, FailuresSayWhy) {
    LoopbackServer server([](const std::string& head) {
        if (head.find("GET /missing") == 0) return LoopbackServer::Reply{404, "not here"};
        if (head.find("GET /cut") == 0) return LoopbackServer::Reply{200, std::string(300, 'x'), 0, 100};
        return LoopbackServer::Reply{200, std::string(300, 'x')};
    });
    struct Case {
        std::string url;
        size_t cap;
        long status;
        std::string body;
        std::string error;
    };
    const std::vector<Case> cases = {
        {server.url("/missing"), 1 << 20, 404, "not here", "HTTP status 404"},
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/", 1 << 20, 0, "", "connect"},
        {server.url("/cut"), 1 << 20, 200, "", "transfer closed"},
        {server.url("/big"), 100, 200, "", "reply larger than 100 bytes"},
        {"file:///etc/passwd", 1 << 20, 0, "", "Protocol"},
        {"not a url", 1 << 20, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpRequest request = get(c.url);
        request.maxResponseBytes = c.cap;
        Outcome out;
        HttpClient::getInstance()->send(request, record(out));
        stepUntil(out.done);
        ASSERT_TRUE(out.done);
        EXPECT_FALSE(out.response.succeeded);
        EXPECT_EQ(out.response.statusCode, c.status);
        EXPECT_EQ(out.response.body.substr(0, c.body.size()), c.body);
        EXPECT_FALSE(out.response.error.empty());
        EXPECT_NE(out.response.error.find(c.error), std::string::npos) << out.response.error;
    }
}

TEST_F(HttpTest, AReplyOfExactlyTheLimitIsWholeAndOneByteMoreIsRefused) {
    // Sizes below and well above one write of libcurl's (16 KB), so the
    // limit also holds across the pieces of a body.
    LoopbackServer server([](const std::string& head) {
        const size_t size = std::stoul(head.substr(head.find('/') + 1));
        return LoopbackServer::Reply{200, std::string(size, 'x')};
    });
    struct Case {
        size_t size;
        size_t cap;
        bool whole;
    };
    for (const Case& c : {Case{0, 0, true}, Case{1, 0, false}, Case{300, 300, true}, Case{301, 300, false},
                          Case{100000, 100000, true}, Case{100001, 100000, false}}) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.cap));
        HttpRequest request = get(server.url("/" + std::to_string(c.size)));
        request.maxResponseBytes = c.cap;
        Outcome out;
        HttpClient::getInstance()->send(request, record(out));
        stepUntil(out.done);
        ASSERT_TRUE(out.done);
        EXPECT_EQ(out.response.succeeded, c.whole) << out.response.error;
        if (c.whole) {
            EXPECT_EQ(out.response.body.size(), c.size);
        } else {
            EXPECT_EQ(out.response.error, "reply larger than " + std::to_string(c.cap) + " bytes");
            EXPECT_LE(out.response.body.size(), c.cap);
        }
    }
}

TEST_F(HttpTest, TimeOutEndsASlowTransfer) {
    LoopbackServer server([](const std::string&) { return LoopbackServer::Reply{200, "late", 3000}; });
    HttpClient* client = HttpClient::getInstance();
    client->setTimeoutForRead(0.2);
    EXPECT_DOUBLE_EQ(client->getTimeoutForRead(), 0.2);
    Outcome out;
    client->send(get(server.url()), record(out));
    stepUntil(out.done);
    ASSERT_TRUE(out.done);
    EXPECT_FALSE(out.response.succeeded);
    EXPECT_NE(out.response.error.find("timed out"), std::string::npos) << out.response.error;
}

TEST_F(HttpTest, NoCompletionAfterShutdown) {
    LoopbackServer server([](const std::string& head) {
        if (head.find("GET /slow") == 0) return LoopbackServer::Reply{200, "late", 3000};
        return LoopbackServer::Reply{200, "quick"};
    });
    // One reply already queued to the game thread, one transfer in flight.
    Outcome quick, slow;
    HttpClient::getInstance()->send(get(server.url("/quick")), record(quick));
    HttpClient::getInstance()->send(get(server.url("/slow")), record(slow));
    for (int i = 0; i < 300 && HttpClient::getInstance()->pendingCount() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(HttpClient::getInstance()->pendingCount(), 1u);

    HttpClient::destroyInstance();
    for (int i = 0; i < 10; ++i) Director::getInstance()->step(1.0f / 60.0f);
    EXPECT_FALSE(quick.done);
    EXPECT_FALSE(slow.done);
    // The transfer in flight was ended, not left to run.
    for (int i = 0; i < 100 && server.hangups() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.hangups(), 1);

    // A new client works as before.
    Outcome again;
    HttpClient::getInstance()->send(get(server.url("/quick")), record(again));
    stepUntil(again.done);
    EXPECT_TRUE(again.done);
    EXPECT_EQ(again.response.body, "quick");
}

}  // namespace
