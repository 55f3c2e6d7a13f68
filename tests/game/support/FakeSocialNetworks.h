#pragma once
// Fakes of the two social networks on 127.0.0.1 for tests and headless runs,
// and a browser that plays the player on their sign-in pages.
//
// FakeSocialNetworks is one local server that plays both networks' sign-in
// pages (OAuth 2 authorisation with PKCE, redirecting to the game's loopback
// listener with a code, or with "error=access_denied" when the player says
// no), their token addresses and their web interfaces: Facebook's "/me",
// its granted permissions, picture staging, Open Graph objects and actions,
// and Weibo's profile, token revocation and picture share. It hands out the
// tokens FACEBOOK_TOKEN and WEIBO_TOKEN and checks them on every call. A
// Facebook sign-in page asked for the publish permission ("publish_actions")
// grants it when the player approves, with the token FACEBOOK_PUBLISH_TOKEN;
// Facebook's publishing calls need it granted.
//
// FakeBrowser takes the place of the desktop browser (NativeIOS_objc's
// opener) while it lives: each address the game opens is requested on a
// thread of its own, following redirects, so that a sign-in page's answer
// reaches the game's listener as a real browser would bring it. With
// `answers` false it only records the address (the player closed the page);
// with `installed` false nothing opens (the desktop has no browser).
//
// Use:
//     game_test::FakeSocialNetworks networks;
//     game_test::FakeBrowser browser;
//     OnlineSettings settings = OnlineSettings::get();
//     networks.applyTo(settings);   // hosts, ids and secrets; redirect port 0
//     OnlineSettings::set(settings);
//     social->loginWeibo();         // ... then run frames until it is logged in
//     networks.decision = game_test::FakeSocialNetworks::Decision::DENY;
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Value.h"
#include "services/OnlineSettings.h"
#include "support/TestHttpServer.h"

namespace game_test {

class FakeSocialNetworks {
public:
    static constexpr const char* FACEBOOK_TOKEN = "fb-token-7f3a9c2e51d4";
    static constexpr const char* FACEBOOK_PUBLISH_TOKEN = "fb-token-publish-3c8d0a";
    static constexpr const char* FACEBOOK_STAGED_URI = "fbstaging://graph.facebook.com/staging_resources/MDExMjM0";
    static constexpr const char* FACEBOOK_OBJECT_ID = "778899001";
    static constexpr const char* FACEBOOK_STORY_ID = "10001_55443322";
    static constexpr const char* WEIBO_TOKEN = "wb-token-2d8e6b0f93a1";
    static constexpr const char* FACEBOOK_APP_ID = "112233445566";
    static constexpr const char* WEIBO_APP_KEY = "1234567890";
    static constexpr const char* WEIBO_APP_SECRET = "wb-app-secret-0c1d";
    static constexpr const char* WEIBO_UID = "5566778899";

    // What the player does on a sign-in page.
    enum class Decision { APPROVE, DENY, FAIL };

    FakeSocialNetworks();

    // Points the settings at these fakes, with a free redirect port.
    void applyTo(OnlineSettings& settings) const;
    std::string url(const std::string& path) const { return _http.url(path); }

    // Scriptable from the test thread before the game acts.
    std::atomic<Decision> decision{Decision::APPROVE};
    // Profiles as the networks give them.
    void setFacebookProfile(const ge::ValueMap& profile);
    void setWeiboProfile(const ge::ValueMap& profile);
    // Whether the player granted Facebook's publish permission.
    std::atomic<bool> facebookPublishGranted{false};
    // Facebook answers requests for this path (without query) with an error
    // of its web interface; "" for none.
    void failFacebook(const std::string& path);
    static constexpr const char* FACEBOOK_ERROR = "An unexpected error has occurred. Please retry your request later.";
    // A reply that replaces the normal one for a path (without query).
    void override(const std::string& path, const ge::test::ScriptedReply& reply) {
        _http.route(path, [reply](const ge::test::ReceivedRequest&) { return reply; });
    }

    std::vector<ge::test::ReceivedRequest> requests() const { return _http.requests(); }
    // The requests for a path (without query), in order.
    std::vector<ge::test::ReceivedRequest> requestsFor(const std::string& path) const;
    void stop() { _http.stop(); }

private:
    ge::test::ScriptedReply authorize(const ge::test::ReceivedRequest& request, const char* code);
    ge::test::ScriptedReply token(const ge::test::ReceivedRequest& request, const char* code, bool weibo);
    // Facebook's web interface: the reply of `serve` for a request with a
    // token (and, when `publishing`, the publish permission), else its error.
    ge::test::ScriptedReply graph(const ge::test::ReceivedRequest& request, bool publishing,
                                  const std::function<ge::test::ScriptedReply()>& serve);

    ge::test::TestHttpServer _http{200, std::chrono::seconds(120)};
    mutable std::mutex _mutex;
    std::string _challenge;  // of the last sign-in page request
    std::string _facebookFailing;
    ge::ValueMap _facebookProfile;
    ge::ValueMap _weiboProfile;
};

class FakeBrowser {
public:
    // Installs itself as the opener of addresses.
    FakeBrowser();
    // Waits for its requests and puts the desktop browser back.
    ~FakeBrowser();

    std::atomic<bool> answers{true};
    std::atomic<bool> installed{true};

    std::vector<std::string> opened() const;
    // The addresses whose visit has ended (the page's answer delivered).
    int visited() const { return _visited; }

    // Requests the address at once on this thread as the browser would
    // (following redirects); the last status, or -1 when none came.
    static long visitNow(const std::string& url);

private:
    void visit(const std::string& url) {
        visitNow(url);
        ++_visited;
    }

    mutable std::mutex _mutex;
    std::vector<std::string> _opened;
    std::vector<std::thread> _visits;
    std::atomic<int> _visited{0};
};

}  // namespace game_test
