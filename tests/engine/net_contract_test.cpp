// No completion runs after the client shuts down, even when the shutdown
// comes from inside a completion with others already queued.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/http_client.h"
#include "engine/scene/director.h"
#include "loopback_server.h"

using namespace engine;

namespace {

// Nothing listens there: every transfer fails at once.
using test_support::closedPort;

class NetContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
        Director::getInstance()->reset();
        HttpClient::destroyInstance();
    }
    void TearDown() override {
        HttpClient::destroyInstance();
        Director::getInstance()->reset();
    }
    // Waits (bounded by progress, not a clock) until every transfer's completion is queued.
    static bool allQueued() {
        for (int i = 0; i < 500 && HttpClient::getInstance()->pendingCount() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return HttpClient::getInstance()->pendingCount() == 0;
    }
};

TEST_F(NetContractTest, ShutdownInsideACompletionDropsTheOnesQueuedBehindIt) {
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
    std::vector<int> ran;
    HttpClient::getInstance()->send(request, [&](const HttpResponse&) {
        ran.push_back(1);
        HttpClient::destroyInstance();
    });
    HttpClient::getInstance()->send(request, [&](const HttpResponse&) { ran.push_back(2); });
    HttpClient::getInstance()->send(request, [&](const HttpResponse&) { ran.push_back(3); });
    ASSERT_TRUE(allQueued());
    EXPECT_TRUE(ran.empty()) << "completions wait for a step";

    Director::getInstance()->stepMicros(16667);
    EXPECT_EQ(ran, std::vector<int>{1});
    for (int i = 0; i < 5; ++i) Director::getInstance()->stepMicros(16667);
    EXPECT_EQ(ran, std::vector<int>{1});

    // The client made afterwards completes its own requests only.
    HttpClient::getInstance()->send(request, [&](const HttpResponse& r) {
        EXPECT_FALSE(r.succeeded);
        ran.push_back(4);
    });
    ASSERT_TRUE(allQueued());
    Director::getInstance()->stepMicros(16667);
    EXPECT_EQ(ran, (std::vector<int>{1, 4}));
}

}  // namespace
