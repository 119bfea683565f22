// The ad-configuration client. At launch loadAdPivot() asks the maker's
// server which ad network serves each placement and how often; the reply's
// plan is kept in memory for the process (adSetting) and looked up by the ad
// dispatcher and the home screen's video offer. Until a plan has arrived
// every look-up reads -99 (a slot count 0). Game thread only.
//
// The request: GET http://<host>/adPivot/Applications/getInfo?unique_id=..
// &platform_id=2&version_no=.. with the header "Content-Type: application/
// json; charset=utf-8" and basic authentication as the user "adpivot". The
// unique id and the version (the Java getters) are URL-encoded. The
// credentials go to the HTTP client on their own, never into the address,
// and are never logged. The host and the password are settings, with no
// value built in:
//   ADPIVOT_HOST      environment variable: host name, optionally ":port";
//   ADPIVOT_PASSWORD  environment variable: the basic-auth password.
// When either is unset or empty nothing is sent (so tests and headless runs
// never reach a network): one log line says which, and the completion gets
// 601. setServer() overrides both, resetServer() goes back to them.
//
// The reply is untrusted: at most kMaxReplyBytes. It is unreadable (600,
// nothing stored) when it is not JSON or has no "status"; a "status" that is
// not a number counts as 0. Otherwise each part is read on its own: every
// ad type "1" to "5" that is present replaces its entry with the slots read
// from its list up to the first null (a type that is not a list stores no
// slot); inside a slot "ad_network_id" and "frequency" are decimal texts,
// and any other kind, or a slot that is not an object, reads 0, as does
// "release_status" when it is not a text.
// Completion statuses: the server's "status", 600 for an unreadable reply,
// 601 for a failed transfer (no server or password, refused, time-out, HTTP
// error, a reply over the size limit).
#pragma once

#include <string>

#include "engine/base/value.h"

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
    // The address of the request, never with a password; with the user name
    // in front of the host for the log line.
    static std::string requestUrl(const std::string& uniqueId, const std::string& versionNo,
                                  bool withUser = false);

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
