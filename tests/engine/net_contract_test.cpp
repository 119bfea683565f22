// No completion runs after the client shuts down, even when the shutdown
// comes from inside a completion with others already queued.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/director.h"
#include "engine/http_client.h"

using namespace engine;

namespace {

// A loopback port that nothing listens on: every transfer fails at once.
int closedPort() {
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
