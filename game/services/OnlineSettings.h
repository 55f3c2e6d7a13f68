#pragma once
// Where the game's online services are, and who the game is to them: the game
// server, the social networks' sign-in pages and web interfaces, the loopback
// port that receives sign-in answers from the browser, and the store page
// address that shared texts carry.
//
// The defaults are the real services. The JSON file "online_settings.json" in
// the writable directory may replace any setting (one member per setting,
// named as the comments below say); tests set them directly. No secret has a
// default: the networks' application secrets are empty unless set.
//
// Every address must be https, or plain http on a loopback host (127.0.0.0/8,
// "localhost", [::1]); a setting that is not is refused with a log line and
// keeps its previous value. Main thread only.
#include <string>

#include "base/Value.h"

struct OnlineSettings {
    // "server_url": scheme, host and port of the game server, no path.
    std::string serverUrl = "https://arena.quorvelvarn.com:3050";
    // "store_page_url": the game's store page, quoted in shared texts.
    std::string storePageUrl = "https://apps.apple.com/app/quorvel-varn";

    // "facebook_app_id", "facebook_app_secret" (optional; the sign-in uses
    // PKCE), "facebook_authorize_url", "facebook_token_url", "facebook_graph_url".
    std::string facebookAppId;
    std::string facebookAppSecret;
    std::string facebookAuthorizeUrl = "https://www.facebook.com/v19.0/dialog/oauth";
    std::string facebookTokenUrl = "https://graph.facebook.com/v19.0/oauth/access_token";
    std::string facebookGraphUrl = "https://graph.facebook.com";

    // "weibo_app_key" (ten decimal digits), "weibo_app_secret",
    // "weibo_authorize_url", "weibo_token_url", "weibo_api_url" (profile and
    // logout), "weibo_upload_url" (shares).
    std::string weiboAppKey;
    std::string weiboAppSecret;
    std::string weiboAuthorizeUrl = "https://api.weibo.com/oauth2/authorize";
    std::string weiboTokenUrl = "https://api.weibo.com/oauth2/access_token";
    std::string weiboApiUrl = "https://api.weibo.com";
    std::string weiboUploadUrl = "https://api.weibo.com";

    // "redirect_port": the loopback port that the browser brings sign-in
    // answers to (0: any free port). "sign_in_timeout": seconds a sign-in
    // waits for the browser before it counts as cancelled.
    int redirectPort = 53682;
    int signInTimeoutSeconds = 300;

    // The settings in force; the first call reads the settings file.
    static const OnlineSettings& get();
    // Puts these settings in force, each address checked (refused ones keep
    // the value in force). False when any was refused.
    static bool set(const OnlineSettings& settings);
    // Back to the defaults and the settings file, read again on next use.
    static void reload();

    // Applies the members of a settings map over these settings; false when
    // any member was refused.
    bool apply(const ge::ValueMap& map);

    // https anywhere, or http on a loopback host; nothing else.
    static bool isAllowedServiceUrl(const std::string& url);
    // True for "localhost", 127.0.0.0/8 and [::1].
    static bool isLoopbackHost(const std::string& host);
};
