#pragma once
// Fakes of the two social networks on 127.0.0.1 for tests and headless runs,
// and a browser that plays the player on their sign-in pages.
//
// FakeSocialNetworks is one local server that plays both networks' sign-in
// pages (OAuth 2 authorisation with PKCE, redirecting to the game's loopback
// listener with a code, or with "error=access_denied" when the player says
// no), their token addresses and their web interfaces: Facebook's "/me" and
// Weibo's profile, token revocation and picture share. It hands out the
// tokens FACEBOOK_TOKEN and WEIBO_TOKEN and checks them on every call.
//
// FakeBrowser takes the place of the desktop browser (NativeIOS_objc's
// opener) while it lives: each address the game opens is requested on a
// thread of its own, following redirects, so that a sign-in page's answer
// reaches the game's listener as a real browser would bring it. With
// `answers` false it only records the address (the player closed the page).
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

    ge::test::TestHttpServer _http{200, std::chrono::seconds(120)};
    mutable std::mutex _mutex;
    std::string _challenge;  // of the last sign-in page request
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

    std::vector<std::string> opened() const;

    // Requests the address at once on this thread as the browser would
    // (following redirects); the last status, or -1 when none came.
    static long visitNow(const std::string& url);

private:
    void visit(const std::string& url) { visitNow(url); }

    mutable std::mutex _mutex;
    std::vector<std::string> _opened;
    std::vector<std::thread> _visits;
};

}  // namespace game_test
