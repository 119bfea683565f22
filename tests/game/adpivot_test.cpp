// The ad-configuration client against a loopback server: the request it
// sends, the replies it stores or refuses, the look-ups, the failures, and
// the launch without a network. Also the JSON adapter it reads with.
#include "Native/AdPivot.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/GameApp.h"
#include "Native/Json.h"
#include "engine/base/log.h"
#include "engine/net/http_client.h"
#include "engine/scene/director.h"
#include "gameapp_fixture.h"
#include "loopback_server.h"

namespace {

using test_support::closedPort;
using test_support::LoopbackServer;

// The ad server's replies say they are JSON.
const char kJsonType[] = "application/json";

std::vector<int> g_statuses;
void recordStatus(int status) { g_statuses.push_back(status); }

int countLines(const engine::LogCapture& log, const std::string& fragment) {
    int n = 0;
    for (const auto& l : log.lines())
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

class AdPivotTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
        engine::Director::getInstance()->reset();
        engine::HttpClient::destroyInstance();
        AdPivot::clearPlan();
        g_statuses.clear();
    }
    void TearDown() override {
        engine::HttpClient::destroyInstance();
        engine::Director::getInstance()->reset();
        AdPivot::clearPlan();
        AdPivot::resetServer();
    }

    // Starts the request and steps until the completion has run.
    static void load(const std::string& host, const std::string& password = "pw") {
        AdPivot::setServer(host, password);
        const size_t before = g_statuses.size();
        AdPivot::loadAdPivot(&recordStatus);
        for (int i = 0; i < 500 && g_statuses.size() == before; ++i) {
            engine::Director::getInstance()->step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Loads one reply with that body from a fresh server.
    static int loadReply(const std::string& body, int httpStatus = 200, long cutAfter = -1) {
        LoopbackServer server(
            [&](const std::string&) {
                return LoopbackServer::Reply{httpStatus, body, 0, cutAfter};
            },
            kJsonType);
        load(server.host());
        return g_statuses.empty() ? -1 : g_statuses.back();
    }
};

TEST_F(AdPivotTest, RequestNamesTheInstallWithEncodedValuesAndCredentials) {
    LoopbackServer server(
        [](const std::string&) {
            return LoopbackServer::Reply{200, R"({"status":401})"};
        },
        kJsonType);
    engine::LogCapture log;
    load(server.host(), "s3cr:t@x");
    ASSERT_EQ(server.heads().size(), 1u);
    const std::string head = server.heads()[0];
    // Without a Java side both texts are empty.
    EXPECT_EQ(
        head.rfind("GET /adPivot/Applications/getInfo?unique_id=&platform_id=2&version_no= HTTP/1.1\r\n", 0),
        0u)
        << head;
    EXPECT_NE(head.find("Content-Type: application/json; charset=utf-8\r\n"), std::string::npos);
    // Basic auth of "adpivot:s3cr:t@x".
    EXPECT_NE(head.find("Authorization: Basic YWRwaXZvdDpzM2NyOnRAeA==\r\n"), std::string::npos) << head;
    EXPECT_EQ(countLines(log, "AdPivot.requestURL:http://adpivot@" + server.host() +
                                  "/adPivot/Applications/getInfo?unique_id=&platform_id=2&version_no="),
              1);
    EXPECT_EQ(countLines(log, "s3cr"), 0);
    EXPECT_EQ(g_statuses, std::vector<int>{401});

    EXPECT_EQ(AdPivot::requestUrl("id", "1", true),
              "http://adpivot@" + server.host() +
                  "/adPivot/Applications/getInfo?unique_id=id&platform_id=2&version_no=1");
}

TEST_F(AdPivotTest, QueryValuesAreEscapedAsTheServerReadsThem) {
    // Every byte but letters, digits and "-._~" as %XX in capitals: outside
    // text cannot add parameters or change the path, and the server decodes
    // each value back to the text sent.
    struct Case {
        std::string text;
        const char* escaped;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"1.0+x", "1.0%2Bx"},
        {"&platform_id=9", "%26platform_id%3D9"},
        {"/../?#", "%2F..%2F%3F%23"},
        {"100%", "100%25"},
        {"!*'();:@$,[]", "%21%2A%27%28%29%3B%3A%40%24%2C%5B%5D"},
        {"é葛\xF3\xA0\x84\x80", "%C3%A9%E8%91%9B%F3%A0%84%80"},
        {std::string("a\0b\r\n", 5), "a%00b%0D%0A"},
        {"\x7F\xFF", "%7F%FF"},
    };
    AdPivot::setServer("ads.example", "pw");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(AdPivot::requestUrl(c.text, "1"),
                  std::string("http://ads.example/adPivot/Applications/getInfo?unique_id=") + c.escaped +
                      "&platform_id=2&version_no=1");
        EXPECT_EQ(AdPivot::requestUrl("id", c.text),
                  std::string("http://ads.example/adPivot/Applications/getInfo?unique_id=id&platform_id=2"
                              "&version_no=") +
                      c.escaped);
    }
}

TEST_F(AdPivotTest, StatusesDecideWhetherThePlanIsStored) {
    const std::string types =
        R"("3":[{"ad_network_id":"5","frequency":"10"},{"ad_network_id":"1","frequency":"20"},
        {"ad_network_id":"7","frequency":"30"}],"5":[{"ad_network_id":"1","frequency":"15"}],"release_status":"2")";
    struct Case {
        int status;
        bool stored;
    };
    for (const Case& c :
         {Case{200, true}, Case{201, true}, Case{403, true}, Case{401, false}, Case{402, false},
          Case{404, false}, Case{405, false}, Case{500, false}, Case{0, false}}) {
        SCOPED_TRACE(c.status);
        AdPivot::clearPlan();
        g_statuses.clear();
        EXPECT_EQ(loadReply("{\"status\":" + std::to_string(c.status) + "," + types + "}"), c.status);
        EXPECT_EQ(AdPivot::getAdTypeCount("3"), c.stored ? 3 : 0);
        EXPECT_EQ(AdPivot::getAdNetwork("5", 0), c.stored ? 1 : -99);
        EXPECT_EQ(AdPivot::getFrequency("5", 0), c.stored ? 15 : -99);
        EXPECT_EQ(AdPivot::getReleaseStatus(), c.stored ? 2 : -99);
    }
    // The stored plan, slot by slot.
    AdPivot::clearPlan();
    engine::LogCapture log;
    ASSERT_EQ(loadReply("{\"status\":200," + types + "}"), 200);
    EXPECT_EQ(AdPivot::getAdNetwork("3", 0), 5);
    EXPECT_EQ(AdPivot::getAdNetwork("3", 1), 1);
    EXPECT_EQ(AdPivot::getAdNetwork("3", 2), 7);
    EXPECT_EQ(AdPivot::getFrequency("3", 2), 30);
    EXPECT_EQ(AdPivot::getAdNetwork("3", 3), -99);
    EXPECT_EQ(AdPivot::getAdNetwork("3", -1), -99);
    EXPECT_EQ(AdPivot::getAdNetwork("1", 0), -99);
    EXPECT_EQ(AdPivot::getAdTypeCount("1"), 0);
    EXPECT_EQ(countLines(log, "AdPivot:新規バージョンを追加しました"), 1);
    EXPECT_EQ(countLines(log, "AdPivot load success"), 1);
}

TEST_F(AdPivotTest, ValuesAreDecimalTextsAndAnythingElseReadsZero) {
    ASSERT_EQ(loadReply(R"({"status":200,
        "5":[{"ad_network_id":"8","frequency":15},{"ad_network_id":"99999999999","frequency":" 7x"},
             {"ad_network_id":"abc","frequency":"-3"},{}],
        "3":[],"release_status":4})"),
              200);
    EXPECT_EQ(AdPivot::getAdNetwork("5", 0), 8);
    EXPECT_EQ(AdPivot::getFrequency("5", 0), 0);  // a number, not a text
    EXPECT_EQ(AdPivot::getAdNetwork("5", 1), INT_MAX);
    EXPECT_EQ(AdPivot::getFrequency("5", 1), 7);
    EXPECT_EQ(AdPivot::getAdNetwork("5", 2), 0);
    EXPECT_EQ(AdPivot::getFrequency("5", 2), -3);
    EXPECT_EQ(AdPivot::getAdNetwork("5", 3), 0);
    EXPECT_EQ(AdPivot::getAdTypeCount("5"), 4);
    EXPECT_EQ(AdPivot::getAdTypeCount("3"), 0);
    EXPECT_EQ(AdPivot::getReleaseStatus(), 0);

    // A status 403 without types leaves the plan empty.
    AdPivot::clearPlan();
    EXPECT_EQ(loadReply(R"({"status":403})"), 403);
    EXPECT_TRUE(AdPivot::adSetting.empty());
}

TEST_F(AdPivotTest, UnreadableRepliesGive600AndStoreNothing) {
    const char* const bodies[] = {
        "null",
        "<html><body>502 Bad Gateway</body></html>",
        "",
        "[200]",
        "\"status\"",
        R"({"release_status":"1"})",
        R"({"status":null,"3":[{"ad_network_id":"1","frequency":"1"}]})",
        R"({"status":200,"3":[{"ad_network_id":"1"}])",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        g_statuses.clear();
        engine::LogCapture log;
        EXPECT_EQ(loadReply(body), 600);
        EXPECT_TRUE(AdPivot::adSetting.empty());
        EXPECT_EQ(countLines(log, "AdPivot:jsonのパースor取得に失敗しました"), 1);
        EXPECT_EQ(countLines(log, "AdPivot load success"), 1);
    }
}

// The stored plan as text: "TYPE:network/frequency,..." per stored type,
// then "r:N" for the release status.
std::string planText() {
    std::string text;
    for (const auto& [key, value] : AdPivot::adSetting) {
        if (!text.empty()) text += ' ';
        if (key == "release_status") {
            text += "r:" + std::to_string(value.asInt());
            continue;
        }
        text += key + ":";
        const engine::ValueMap& slots = value.asValueMap();
        for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
            if (i > 0) text += ',';
            text += std::to_string(AdPivot::getAdNetwork(key, i)) + "/" +
                    std::to_string(AdPivot::getFrequency(key, i));
        }
    }
    return text;
}

TEST_F(AdPivotTest, EachPartOfAReplyIsReadOnItsOwn) {
    const std::string video = R"("5":[{"ad_network_id":"1","frequency":"15"}])";
    struct Case {
        const char* rule;
        std::string body;
        int status;
        std::string plan;
    };
    const Case cases[] = {
        {"each type is stored on its own",
         R"({"status":200,"1":{},"3":[{"ad_network_id":"5","frequency":"10"}],)" + video + "}", 200,
         "1: 3:5/10 5:1/15"},
        {"anything that is not an array gives no slot",
         R"({"status":200,"2":"1","3":{"0":{"ad_network_id":"1","frequency":"1"}},"4":7,)" + video + "}", 200,
         "2: 3: 4: 5:1/15"},
        {"an empty array stores an empty map", R"({"status":201,"3":[],)" + video + "}", 201, "3: 5:1/15"},
        {"a null type stores nothing", R"({"status":200,"3":null,)" + video + "}", 200, "5:1/15"},
        {"slots are read until the first null",
         R"({"status":200,"3":[{"ad_network_id":"5","frequency":"10"},null,{"ad_network_id":"7","frequency":"30"}]})",
         200, "3:5/10"},
        {"a slot that is not an object reads 0",
         R"({"status":200,"3":[{"ad_network_id":"5","frequency":"10"},5,"7",[7],{"ad_network_id":"7","frequency":"30"}]})",
         200, "3:5/10,0/0,0/0,0/0,7/30"},
        {"a status sent as a string counts as 0", R"({"status":"200",)" + video + R"(,"release_status":"1"})",
         0, ""},
        {"a status of another kind counts as 0", R"({"status":[200],)" + video + "}", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        AdPivot::clearPlan();
        g_statuses.clear();
        engine::LogCapture log;
        EXPECT_EQ(loadReply(c.body), c.status);
        EXPECT_EQ(planText(), c.plan);
        EXPECT_EQ(countLines(log, "AdPivot:jsonのパースor取得に失敗しました"), 0);
        EXPECT_EQ(countLines(log, "AdPivot load success"), 1);
        if (c.status == 0) {
            EXPECT_EQ(countLines(log, "AdPivot:json data:{"), 1);
        }
    }
}

TEST_F(AdPivotTest, FailedTransfersGive601) {
    {
        SCOPED_TRACE("HTTP error");
        EXPECT_EQ(loadReply(R"({"status":200,"3":[{"ad_network_id":"1","frequency":"1"}]})", 500), 601);
    }
    {
        SCOPED_TRACE("one byte over the cap");
        // A plan padded to exactly the cap is read; one byte more is not.
        const std::string plan = R"({"status":200,"3":[{"ad_network_id":"1","frequency":"1"}]})";
        const std::string whole = plan + std::string(AdPivot::kMaxReplyBytes - plan.size(), ' ');
        EXPECT_EQ(loadReply(whole), 200);
        EXPECT_EQ(AdPivot::getAdNetwork("3", 0), 1);
        AdPivot::clearPlan();
        EXPECT_EQ(loadReply(whole + " "), 601);
    }
    {
        SCOPED_TRACE("cut short");
        EXPECT_EQ(loadReply(R"({"status":200,"3":[{"ad_network_id":"1","frequency":"1"}]})", 200, 20), 601);
    }
    {
        SCOPED_TRACE("refused");
        engine::LogCapture log;
        g_statuses.clear();
        load("127.0.0.1:" + std::to_string(closedPort()));
        EXPECT_EQ(g_statuses, std::vector<int>{601});
        EXPECT_EQ(countLines(log, "AdPivot load failure"), 1);
    }
    for (const char* host : {"", "evil.example/x?", "a b"}) {
        SCOPED_TRACE(std::string("no usable host: ") + host);
        g_statuses.clear();
        AdPivot::setServer(host, "pw");
        AdPivot::loadAdPivot(&recordStatus);
        EXPECT_TRUE(g_statuses.empty());  // never synchronous
        engine::Director::getInstance()->step(0);
        EXPECT_EQ(g_statuses, std::vector<int>{601});
        EXPECT_EQ(engine::HttpClient::getInstance()->pendingCount(), 0u);
    }
    EXPECT_TRUE(AdPivot::adSetting.empty());
    EXPECT_EQ(AdPivot::getAdTypeCount("3"), 0);
    EXPECT_EQ(AdPivot::getAdNetwork("5", 0), -99);
    EXPECT_EQ(AdPivot::getFrequency("5", 0), -99);

    // A null completion is skipped.
    AdPivot::setServer("", "pw");
    AdPivot::loadAdPivot(nullptr);
    engine::Director::getInstance()->step(0);
}

TEST_F(AdPivotTest, ServerSettingsComeFromTheEnvironmentWithNoneBuiltIn) {
    LoopbackServer server(
        [](const std::string&) {
            return LoopbackServer::Reply{200, R"({"status":401})"};
        },
        kJsonType);
    AdPivot::resetServer();
    ::unsetenv("ADPIVOT_HOST");
    ::unsetenv("ADPIVOT_PASSWORD");
    EXPECT_EQ(AdPivot::getServerHost(), "");

    // A host without a password: nothing is sent, one line says why.
    ::setenv("ADPIVOT_HOST", server.host().c_str(), 1);
    for (const char* password : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(password ? "empty password" : "no password");
        if (password)
            ::setenv("ADPIVOT_PASSWORD", password, 1);
        else
            ::unsetenv("ADPIVOT_PASSWORD");
        engine::LogCapture log;
        g_statuses.clear();
        AdPivot::loadAdPivot(&recordStatus);
        engine::Director::getInstance()->step(0);
        EXPECT_EQ(g_statuses, std::vector<int>{601});
        EXPECT_EQ(countLines(log, "AdPivot: no server password is set (ADPIVOT_PASSWORD): nothing is sent"),
                  1);
        EXPECT_EQ(countLines(log, "AdPivot.requestURL"), 0);
        EXPECT_EQ(engine::HttpClient::getInstance()->pendingCount(), 0u);
    }
    EXPECT_TRUE(server.heads().empty());

    // Both set: the request goes out with the password as basic auth only.
    ::setenv("ADPIVOT_PASSWORD", "envpass1", 1);
    EXPECT_EQ(AdPivot::getServerHost(), server.host());
    g_statuses.clear();
    AdPivot::loadAdPivot(&recordStatus);
    for (int i = 0; i < 500 && g_statuses.empty(); ++i) {
        engine::Director::getInstance()->step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(g_statuses, std::vector<int>{401});
    ASSERT_EQ(server.heads().size(), 1u);
    EXPECT_NE(server.heads()[0].find("Authorization: Basic YWRwaXZvdDplbnZwYXNzMQ==\r\n"), std::string::npos);
    EXPECT_EQ(AdPivot::requestUrl("u", "v").rfind("http://" + server.host() + "/adPivot/", 0), 0u);

    AdPivot::setServer("127.0.0.1:1", "x");
    EXPECT_EQ(AdPivot::getServerHost(), "127.0.0.1:1");
    ::unsetenv("ADPIVOT_HOST");
    ::unsetenv("ADPIVOT_PASSWORD");
}

TEST_F(AdPivotTest, ThePasswordIsInNoLogLineOfAFailedARefusedOrAMalformedRun) {
    const std::string password = "Qz7pW3xk";
    LoopbackServer malformed([](const std::string&) {
        return LoopbackServer::Reply{200, "<html>not json</html>"};
    });
    LoopbackServer failing([](const std::string&) { return LoopbackServer::Reply{500, "server error"}; });
    struct Run {
        const char* what;
        std::string host;
        int status;
    };
    for (const Run& run : {Run{"failed", failing.host(), 601},
                           Run{"refused", "127.0.0.1:" + std::to_string(closedPort()), 601},
                           Run{"malformed", malformed.host(), 600}}) {
        SCOPED_TRACE(run.what);
        engine::LogCapture log;
        g_statuses.clear();
        load(run.host, password);
        EXPECT_EQ(g_statuses, std::vector<int>{run.status});
        EXPECT_FALSE(log.lines().empty());
        for (const std::string& line : log.lines()) EXPECT_EQ(line.find(password), std::string::npos) << line;
    }
}

class AdPivotLaunchTest : public CoreFixture {};

TEST_F(AdPivotLaunchTest, LaunchWithoutANetworkFinishesAndLogs601) {
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
    engine::HttpClient::destroyInstance();
    AdPivot::setServer("127.0.0.1:" + std::to_string(closedPort()), "pw");
    GameApp app;
    engine::LogCapture log;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    for (int i = 0; i < 500 && countLines(log, "loadAdPivotCallBack:") == 0; ++i) {
        engine::Director::getInstance()->step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(countLines(log, "AdPivot load failure"), 1);
    EXPECT_EQ(countLines(log, "loadAdPivotCallBack:601"), 1);
    EXPECT_EQ(countLines(log, "広告初期化"), 1);
    EXPECT_EQ(countLines(log, ".loadIntersAd("), 0);  // no plan, no slot
    engine::HttpClient::destroyInstance();
    AdPivot::resetServer();
}

// ---- the JSON adapter ----

TEST(JsonTest, Json11Semantics) {
    std::string err;
    const Json doc =
        Json::parse(R"({"s":"text","n":12.9,"neg":-3.5,"big":1e300,"a":[1,"x",null],"o":{"k":true}})", err);
    EXPECT_EQ(err, "");
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc["s"].string_value(), "text");
    EXPECT_EQ(doc["n"].int_value(), 12);
    EXPECT_EQ(doc["neg"].int_value(), -3);
    EXPECT_EQ(doc["big"].int_value(), INT_MAX);
    EXPECT_EQ(doc["s"].int_value(), 0);
    EXPECT_EQ(doc["n"].string_value(), "");
    EXPECT_EQ(doc["missing"].int_value(), 0);
    EXPECT_EQ(doc["missing"].string_value(), "");
    EXPECT_TRUE(doc["missing"]["deeper"][3].is_null());
    EXPECT_EQ(doc["a"][1].string_value(), "x");
    EXPECT_TRUE(doc["a"][2].is_null());
    EXPECT_TRUE(doc["a"][99].is_null());
    EXPECT_TRUE(doc["a"]["k"].is_null());
    EXPECT_TRUE(doc["o"]["k"].bool_value());
    EXPECT_EQ(doc["o"].object_items().size(), 1u);
    EXPECT_TRUE(doc.object_items().count("missing") == 0);  // reading never inserts
    EXPECT_EQ(Json::parse(R"({"a":[1,"x",null],"b":{}})", err).dump(), R"({"a":[1,"x",null],"b":{}})");

    for (const std::string bad : {"", "{", "{\"a\":}", "nul", "[1,]", "<html>", "\"\xff\""}) {
        SCOPED_TRACE(bad);
        const Json v = Json::parse(bad, err);
        EXPECT_TRUE(v.is_null());
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(v.dump(), "null");
    }
    // Nesting: at the limit it parses, past it it is refused.
    const int limit = Json::kMaxDepth;
    EXPECT_TRUE(Json::parse(std::string(limit, '[') + std::string(limit, ']'), err).is_array());
    EXPECT_TRUE(Json::parse(std::string(limit + 1, '[') + std::string(limit + 1, ']'), err).is_null());
    EXPECT_TRUE(Json::parse(std::string(100000, '['), err).is_null());
    EXPECT_TRUE(Json::parse(std::string(100000, '[') + std::string(100000, ']'), err).is_null());
    EXPECT_EQ(err, "exceeded maximum nesting depth");
    EXPECT_TRUE(
        Json::parse("{\"a\":" + std::string(limit, '[') + std::string(limit, ']') + "}", err).is_null());
    // Brackets inside texts do not count.
    EXPECT_TRUE(Json::parse("\"" + std::string(1000, '[') + "\"", err).is_string());
}

}  // namespace
