/*
 * Fetches the ad plan over HTTP and keeps it in the static map adSetting, which the getters read.
 * loadAdPivot checks the server settings, sends the request and leaves the response to
 * handleReply. For statuses that carry a plan, setJsonData and setValue turn the JSON into nested
 * maps. Refused settings and failed transfers reach the completion as well, with a code of their
 * own. Until a plan is stored, the getters answer kMissing, or 0 for a count.
 */
#include "Native/AdPivot.h"

#include <climits>
#include <cstdlib>

#include "Core/UrlEncode.h"
#include "Native/JavaClasses.h"
#include "Native/Json.h"
#include "engine/base/log.h"
#include "engine/jni/jni.h"
#include "engine/net/http_client.h"
#include "engine/scene/director.h"

// Nested by type, slot number and field, with text keys throughout: "5" -> "0" -> "ad_network_id"
// -> 1. "release_status" sits beside the types as a plain integer.
engine::ValueMap AdPivot::adSetting;
AdPivot* AdPivot::mAdPivot = nullptr;

namespace {

// Only these keys of a reply are taken over as slot lists.
const char* const kTypes[] = {"1", "2", "3", "4", "5"};
const char* const kUser = "adpivot";
const char* const kPath = "/adPivot/Applications/getInfo?unique_id=%s&platform_id=%d&version_no=%s";

// While overridden is true the environment is not consulted, even for a host or password that was
// set to "".
struct Server {
    bool overridden = false;
    std::string host;
    std::string password;
};

Server& server() {
    static Server* s = new Server();
    return *s;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string currentHost() { return server().overridden ? server().host : env("ADPIVOT_HOST"); }
// No password is built in: without one nothing is sent.
std::string currentPassword() { return server().overridden ? server().password : env("ADPIVOT_PASSWORD"); }

// A host name, an IPv4 or bracketed IPv6 address, optionally with ":port":
// nothing that could end the authority part and change the path.
bool isHost(const std::string& host) {
    if (host.empty()) return false;
    for (char c : host) {
        // '/', '?', '#' and '@' are outside the set, so "host:8080" passes and "host/x" is
        // refused.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

// atoi's reading (leading blanks, sign, digits; 0 without digits), but
// saturating at the int range instead of overflowing.
int decimalInt(const std::string& text) {
    // Read as 64 bits first, so that "3000000000" can be seen to exceed the range and becomes
    // 2147483647.
    const int64_t v = engine::parseIntegerPrefix(text);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// A reply is readable when it is JSON with a "status". Everything else is
// read part by part with the adapter's safe readers (a member of a
// non-object, an element of a non-array read null, a text of another kind
// reads ""), so one odd part never costs the rest of the plan.
bool readable(const Json& doc) { return !doc["status"].is_null(); }

// The result points into adSetting and must not be kept: storing the type again or clearing the
// plan destroys the map behind it. The MAP checks also turn away "release_status", which holds an
// integer.
const engine::ValueMap* slotOf(const std::string& type, int slot) {
    auto t = AdPivot::adSetting.find(type);
    if (t == AdPivot::adSetting.end() || t->second.getType() != engine::Value::Type::MAP) return nullptr;
    const engine::ValueMap& slots = t->second.asValueMap();
    auto s = slots.find(std::to_string(slot));
    if (s == slots.end() || s->second.getType() != engine::Value::Type::MAP) return nullptr;
    return &s->second.asValueMap();
}

int slotValue(const std::string& type, int slot, const char* name) {
    const engine::ValueMap* entry = slotOf(type, slot);
    if (!entry) return AdPivot::kMissing;
    auto it = entry->find(name);
    return it == entry->end() ? AdPivot::kMissing : it->second.asInt();
}

void fail(AdPivot::Completion completion) {
    engine::log("AdPivot load failure");
    if (completion) completion(AdPivot::kStatusTransferFailed);
}

// The same path as a failed transfer, at the next step as a reply would be.
void failLater(AdPivot::Completion completion) {
    // The completion is captured by value because loadAdPivot has returned by the time this runs.
    engine::Director::getInstance()->runOnGameThread([completion] { fail(completion); });
}

}  // namespace

AdPivot* AdPivot::getInstance() {
    if (!mAdPivot) mAdPivot = new AdPivot();
    return mAdPivot;
}

std::string AdPivot::getVersionNo() {
    return engine::jni::callStaticString(javaclasses::adPivot(), "getVersionNo", "()Ljava/lang/String;")
        .value_or(std::string());
}

std::string AdPivot::getUniqueId() {
    return engine::jni::callStaticString(javaclasses::adPivot(), "getUniqueId", "()Ljava/lang/String;")
        .value_or(std::string());
}

void AdPivot::setServer(const std::string& host, const std::string& password) {
    server().overridden = true;
    server().host = host;
    server().password = password;
}

void AdPivot::resetServer() { server() = Server(); }

std::string AdPivot::getServerHost() { return currentHost(); }

std::string AdPivot::requestUrl(const std::string& uniqueId, const std::string& versionNo, bool withUser) {
    std::string url = "http://";
    if (withUser) url += std::string(kUser) + "@";
    url += currentHost();
    // The encoded strings are temporaries that live until the end of this statement, long enough
    // for format to read their c_str(). The arguments must keep the order of the placeholders in
    // kPath: text, integer, text.
    url +=
        engine::format(kPath, percentEncode(uniqueId).c_str(), kPlatformId, percentEncode(versionNo).c_str());
    return url;
}

void AdPivot::loadAdPivot(Completion completion) {
    const std::string version = getVersionNo();
    engine::log("AdPivot:VersionNo:%s", version.c_str());
    const std::string uniqueId = getUniqueId();

    const std::string host = currentHost();
    // Checked before the URL is built, because requestUrl puts the host in unescaped.
    if (!isHost(host)) {
        if (host.empty())
            engine::log("AdPivot: no server host is set (ADPIVOT_HOST): nothing is sent");
        else
            engine::log("AdPivot: the server host \"%s\" is not a host name: nothing is sent", host.c_str());
        failLater(completion);
        return;
    }
    const std::string password = currentPassword();
    if (password.empty()) {
        engine::log("AdPivot: no server password is set (ADPIVOT_PASSWORD): nothing is sent");
        failLater(completion);
        return;
    }

    engine::HttpRequest request;
    request.url = requestUrl(uniqueId, version);
    request.userName = kUser;
    request.password = password;
    request.type = engine::HttpRequest::Type::GET;
    request.headers = {"Content-Type: application/json; charset=utf-8"};
    request.maxResponseBytes = kMaxReplyBytes;
    engine::HttpClient::getInstance()->send(
        request, [completion](const engine::HttpResponse& response) { handleReply(response, completion); });
    // This form with the user name is only for the log; the request itself carries the name in its
    // own field. Neither URL contains the password.
    engine::log("AdPivot.requestURL:%s", requestUrl(uniqueId, version, true).c_str());
}

void AdPivot::handleReply(const engine::HttpResponse& response, Completion completion) {
    if (!response.succeeded) {
        engine::log("AdPivot: %s", response.error.c_str());
        fail(completion);
        return;
    }
    const std::string& body = response.body;
    engine::log("AdPivot:json data\n%s", body.c_str());
    std::string err;
    // The error text is not used; the test for a "status" below decides whether the reply counts.
    const Json doc = Json::parse(body, err);
    const std::string dumped = doc.dump();
    engine::log("AdPivot:parse json\n%s", dumped.c_str());

    if (!readable(doc)) {
        engine::log("AdPivot:jsonのパースor取得に失敗しました");
        if (completion) completion(kStatusUnreadable);
        engine::log("AdPivot load success");
        return;
    }

    // A JSON number; any other kind counts as 0.
    const int status = doc["status"].int_value();
    // 200, 201 and 403 let the reply change the plan. With any other status the plan from an
    // earlier load stays in force.
    bool store = false;
    switch (status) {
        case 200:
            engine::log("AdPivot:新規バージョンを追加しました");
            store = true;
            break;
        case 201:
            engine::log("AdPivot:parse json\n%s", dumped.c_str());
            store = true;
            break;
        case 403:
            engine::log("AdPivot:広告設定がありません");
            store = true;
            break;
        case 401:
            engine::log("AdPivot:アプリが登録されていません");
            break;
        case 402:
            engine::log("AdPivot:パラメーターが足りません");
            break;
        case 404:
            engine::log("AdPivot:新規バージョンの保存に失敗しました");
            break;
        case 405:
            engine::log("AdPivot:バージョンの保存に失敗しました");
            break;
        default:
            engine::log("AdPivot:json data:%s", body.c_str());
            break;
    }
    // Stored before the completion runs, so the callback can already read the new plan through the
    // getters.
    if (store) setJsonData(doc);
    if (completion) completion(status);
    engine::log("AdPivot load success");
}

void AdPivot::setJsonData(const Json& reply) {
    // A type that the reply leaves out keeps the slots of an earlier reply, since nothing is
    // cleared first.
    for (const char* type : kTypes)
        if (!reply[type].is_null()) setValue(type, reply);
    const Json& release = reply["release_status"];
    // The number is expected as JSON text: "2" is stored as 2, while a bare 2 reads as "" and is
    // stored as 0.
    if (!release.is_null()) adSetting["release_status"] = decimalInt(release.string_value());
}

void AdPivot::setValue(const std::string& type, const Json& reply) {
    const Json& list = reply[type];
    engine::ValueMap slots;
    // Ends at the first null, which is also what an index past the end reads. Stored slots are
    // therefore numbered from 0 without gaps, as callers looping up to getAdTypeCount need; [a,
    // null, b] stores only a.
    for (size_t i = 0; !list[i].is_null(); ++i) {
        const Json& slot = list[i];
        engine::ValueMap entry;
        // A slot without this field gets 0, not kMissing, and AdManager takes 0 as no network.
        entry["ad_network_id"] = decimalInt(slot["ad_network_id"].string_value());
        entry["frequency"] = decimalInt(slot["frequency"].string_value());
        slots[std::to_string(i)] = std::move(entry);
    }
    // Replaces the whole list, so when a type shrinks from three slots to one, slots "1" and "2"
    // disappear.
    adSetting[type] = std::move(slots);
}

int AdPivot::getAdNetwork(const std::string& type, int slot) {
    return slotValue(type, slot, "ad_network_id");
}

int AdPivot::getFrequency(const std::string& type, int slot) { return slotValue(type, slot, "frequency"); }

// Gives 0 for an unknown type and for an empty list alike, so a loop over the slots just does not
// run.
int AdPivot::getAdTypeCount(const std::string& type) {
    auto t = adSetting.find(type);
    if (t == adSetting.end()) return 0;
    return static_cast<int>(t->second.asValueMap().size());
}

int AdPivot::getReleaseStatus() {
    auto it = adSetting.find("release_status");
    // kMissing means that no status was stored; a stored text without digits reads as 0 instead.
    return it == adSetting.end() ? kMissing : it->second.asInt();
}

// Drops the slots and the release status together; the server override is kept apart and stays.
void AdPivot::clearPlan() { adSetting.clear(); }
