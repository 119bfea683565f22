// The ad-configuration client. At launch loadAdPivot() asks the maker's
// server which ad network serves each placement and how often; the reply's
// plan is kept in memory for the process (adSetting) and looked up by the ad
// dispatcher and the home screen's video offer. Until a plan has arrived
// every look-up reads -99 (a slot count 0). Game thread only.
//
// The request: GET http://adpivot:<password>@<host>/adPivot/Applications/
// getInfo?unique_id=..&platform_id=2&version_no=.. with the header
// "Content-Type: application/json; charset=utf-8". The unique id and the
// version (the Java getters) are URL-encoded, the password too. The host and
// the password are settings:
//   ADPIVOT_HOST      environment variable: host name, optionally ":port";
//                     default empty, which sends nothing (so tests and
//                     headless runs never reach a network) and completes
//                     with 601;
//   ADPIVOT_PASSWORD  environment variable; default kDefaultPassword.
// setServer() overrides both, resetServer() goes back to them. The password
// is never logged.
//
// The reply is untrusted: at most kMaxReplyBytes; it must be a JSON object
// whose "status" is a number and whose ad types "1" to "5" are, when present,
// lists of objects, else it counts as unreadable (600) and nothing is
// stored. Inside a slot, "ad_network_id" and "frequency" are decimal texts;
// any other kind reads 0, as does "release_status" when it is not a text.
// Completion statuses: the server's "status", 600 for an unreadable reply,
// 601 for a failed transfer (no server, refused, time-out, HTTP error, a
// reply over the size limit).
#pragma once

#include <string>

#include "engine/value.h"

class Json;
namespace engine {
struct HttpResponse;
}

class AdPivot {
public:
    using Completion = void (*)(int status);

    static constexpr int kMissing = -99;
    static constexpr int kStatusUnreadable = 600;
    static constexpr int kStatusTransferFailed = 601;
    static constexpr int kPlatformId = 2;
    static constexpr size_t kMaxReplyBytes = 64 * 1024;
    static const char* const kDefaultPassword;

    static AdPivot* getInstance();

    // Sends the request and returns at once; the completion (may be null)
    // runs once on the game thread when the reply has been handled.
    static void loadAdPivot(Completion completion);

    // The Java getters; empty text without a Java side.
    static std::string getVersionNo();
    static std::string getUniqueId();

    // Stores the plan of a reply, and one ad type's slot list.
    static void setJsonData(const Json& reply);
    static void setValue(const std::string& type, const Json& reply);

    // -99 when the type or the slot is not stored.
    static int getAdNetwork(const std::string& type, int slot);
    static int getFrequency(const std::string& type, int slot);
    // 0 when the type is not stored.
    static int getAdTypeCount(const std::string& type);
    // -99 when not stored.
    static int getReleaseStatus();

    // ---- settings ----
    static void setServer(const std::string& host, const std::string& password);
    static void resetServer();
    static std::string getServerHost();
    // The address of the request; without the password for log lines.
    static std::string requestUrl(const std::string& uniqueId, const std::string& versionNo,
                                  bool withPassword = true);

    // The reply handler (the HTTP completion).
    static void handleReply(const engine::HttpResponse& response, Completion completion);
    // Forgets the plan (tests; a process has one plan).
    static void clearPlan();

    // Type text -> slot text -> {"ad_network_id", "frequency"}; "release_status".
    static engine::ValueMap adSetting;
    static AdPivot* mAdPivot;

private:
    AdPivot() = default;
};
