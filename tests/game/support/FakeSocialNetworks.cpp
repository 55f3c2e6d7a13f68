/*
 * Plays the sign-in pages and web interfaces of two social networks on one local server, and the
 * browser that visits those pages. A sign-in runs in order: authorize() checks the query, keeps
 * the PKCE challenge and redirects with a code; token() checks that code and the verifier against
 * the kept challenge and hands out a token, which the later calls must present. Only the latest
 * challenge is kept, so one sign-in has to finish before the next begins. The challenge, the
 * profiles and the failing path are guarded by a mutex, while the player's decision and the
 * publish grant are atomics.
 */
#include "FakeSocialNetworks.h"

#include <curl/curl.h>
#include <glib.h>

#include <cstdlib>

#include "common/JsonConverter.h"
#include "desktop/NativeIOS_objc.h"
#include "platform/linux/desktop/UrlOpener.h"
#include "services/WebForm.h"

using ge::Value;
using ge::ValueMap;
using ge::ValueVector;
using ge::test::ReceivedRequest;
using ge::test::ScriptedReply;

namespace game_test {

namespace {

const char* const kFacebookCode = "fb-code-4411";
// A code of its own lets the token route tell a publish sign-in from an ordinary one by the code
// alone, without looking at a scope there.
const char* const kFacebookPublishCode = "fb-code-publish-5512";
const char* const kPublishPermission = "publish_actions";
const char* const kWeiboCode = "wb-code-9922";

std::string json(const ValueMap& map) {
    char* text = JsonConverter::getInstance()->valueMapToJson(map);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

ScriptedReply jsonReply(int status, const ValueMap& map) {
    return ScriptedReply(status, json(map), {"Content-Type: application/json"});
}

// The flat error of OAuth 2, as token() gives it. The replies of graph() nest message and code in
// an "error" object instead.
ScriptedReply error(int status, const char* error, const char* description) {
    return jsonReply(status, {{"error", Value(error)}, {"error_description", Value(description)}});
}

// The S256 challenge of a verifier (RFC 7636), worked out here on its own.
std::string challengeOf(const std::string& verifier) {
    guint8 digest[32];
    // Goes in as the size of the buffer and comes back as the number of bytes written, 32 for
    // SHA-256.
    gsize length = sizeof(digest);
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(verifier.data()), static_cast<gssize>(verifier.size()));
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    gchar* base64 = g_base64_encode(digest, length);
    std::string text = base64;
    g_free(base64);
    std::string url;
    // Turns plain Base64 into the URL form without padding: '+' becomes '-', '/' becomes '_', and
    // the text ends at the first '='. The 32 bytes give 44 characters with one '=', so the
    // challenge has 43.
    for (char c : text) {
        if (c == '=') break;
        url += c == '+' ? '-' : (c == '/' ? '_' : c);
    }
    return url;
}

std::string value(const web::FormFields& fields, const char* name) { return web::formValue(fields, name); }

// The multipart body has a field of that name and value.
bool hasPart(const std::string& body, const std::string& name, const std::string& content) {
    // The blank line must follow the name directly, so a part with a further header, such as a
    // content type, doesn't match. The closing line break makes the whole value count, not just
    // its beginning.
    return body.find("name=\"" + name + "\"\r\n\r\n" + content + "\r\n") != std::string::npos;
}

}  // namespace

FakeSocialNetworks::FakeSocialNetworks() {
    _facebookProfile = {{"id", Value("10001")}, {"name", Value("Ada Lovelace")}, {"gender", Value("female")}};
    _weiboProfile = {{"idstr", Value(WEIBO_UID)},
                     {"screen_name", Value("小明")},
                     {"gender", Value("m")},
                     {"avatar_hd", Value("https://pictures.example/wb/5566778899.jpg")}};

    _http.route("/facebook/dialog/oauth", [this](const ReceivedRequest& request) {
        // The scope is compared as a whole: a list that holds the publish permission among others
        // counts as an ordinary sign-in.
        const bool publish = value(web::parseForm(request.query()), "scope") == kPublishPermission;
        return authorize(request, publish ? kFacebookPublishCode : kFacebookCode);
    });
    _http.route("/facebook/oauth/access_token", [this](const ReceivedRequest& request) {
        const bool publish = value(web::parseForm(request.body), "code") == kFacebookPublishCode;
        ScriptedReply reply = token(request, publish ? kFacebookPublishCode : kFacebookCode, false);
        // token() knows only the ordinary token, so its successful reply is replaced here. The
        // grant is therefore set when the code is exchanged, not yet when the player approves the
        // page.
        if (publish && reply.status == 200) {
            facebookPublishGranted = true;
            reply = jsonReply(200, {{"access_token", Value(FACEBOOK_PUBLISH_TOKEN)}, {"token_type", Value("bearer")}});
        }
        return reply;
    });
    _http.route("/facebook/me", [this](const ReceivedRequest& request) {
        return graph(request, false, [this] {
            // Locking here works because graph() has released the mutex before it calls this.
            std::lock_guard<std::mutex> lock(_mutex);
            return jsonReply(200, _facebookProfile);
        });
    });
    _http.route("/facebook/me/permissions", [this](const ReceivedRequest& request) {
        // Not marked as publishing, so the game can ask for its permissions before it has the
        // publish one. The flag is read at each request and shows as "granted" or "declined".
        return graph(request, false, [this] {
            ValueVector granted{Value(ValueMap{{"permission", Value("public_profile")}, {"status", Value("granted")}})};
            granted.push_back(Value(ValueMap{{"permission", Value(kPublishPermission)},
                                             {"status", Value(facebookPublishGranted ? "granted" : "declined")}}));
            return jsonReply(200, {{"data", Value(granted)}});
        });
    });
    _http.route("/facebook/me/staging_resources", [this](const ReceivedRequest& request) {
        // Capturing the request by reference is enough, since graph() runs the callback before it
        // returns.
        return graph(request, true, [&request] {
            if (request.method != "POST" || request.body.find("name=\"file\"; filename=") == std::string::npos ||
                request.body.find("Content-Type: image/png") == std::string::npos) {
                return jsonReply(400, {{"error", Value(ValueMap{{"message", Value("(#100) No file was uploaded")},
                                                                 {"code", Value(100)}})}});
            }
            return jsonReply(200, {{"uri", Value(FACEBOOK_STAGED_URI)}});
        });
    });
    _http.route("/facebook/me/objects/zudedurazidur:varn_achievement", [this](const ReceivedRequest& request) {
        return graph(request, true, [&request] {
            ValueMap object;
            const std::string text = value(web::parseForm(request.body), "object");
            const bool parsed = JsonConverter::getInstance()->parseValueMap(text.data(), text.size(), object);
            // The form field "object" must hold JSON with an "image" key. The value of the key is
            // not compared with the staged address, so a test that cares has to look at the
            // recorded request.
            if (request.method != "POST" || !parsed || object.count("image") == 0) {
                return jsonReply(400, {{"error", Value(ValueMap{{"message", Value("(#100) Invalid object")},
                                                                 {"code", Value(100)}})}});
            }
            return jsonReply(200, {{"id", Value(FACEBOOK_OBJECT_ID)}});
        });
    });
    _http.route("/facebook/me/zudedurazidur:share", [this](const ReceivedRequest& request) {
        return graph(request, true, [&request] {
            // Last step of publishing: the share must name the id that the objects route gave out.
            const std::string object = value(web::parseForm(request.body), "varn_achievement");
            if (request.method != "POST" || object != FACEBOOK_OBJECT_ID) {
                return jsonReply(400, {{"error", Value(ValueMap{{"message", Value("(#100) Unknown object")},
                                                                 {"code", Value(100)}})}});
            }
            return jsonReply(200, {{"id", Value(FACEBOOK_STORY_ID)}});
        });
    });

    _http.route("/weibo/oauth2/authorize",
                [this](const ReceivedRequest& request) { return authorize(request, kWeiboCode); });
    _http.route("/weibo/oauth2/access_token",
                [this](const ReceivedRequest& request) { return token(request, kWeiboCode, true); });
    _http.route("/weibo/2/users/show.json", [this](const ReceivedRequest& request) {
        const web::FormFields query = web::parseForm(request.query());
        // Weibo's token comes in the query here, in the form body for a revocation and in a
        // multipart field for a share, unlike Facebook's, which comes in the Authorization header.
        if (value(query, "access_token") != WEIBO_TOKEN || value(query, "uid") != WEIBO_UID) {
            return jsonReply(400, {{"error", Value("invalid_access_token")}, {"error_code", Value(21332)}});
        }
        std::lock_guard<std::mutex> lock(_mutex);
        return jsonReply(200, _weiboProfile);
    });
    // Only answers and changes no state: WEIBO_TOKEN is still accepted afterwards.
    _http.route("/weibo/oauth2/revokeoauth2", [](const ReceivedRequest& request) {
        if (request.method != "POST" || value(web::parseForm(request.body), "access_token") != WEIBO_TOKEN) {
            return jsonReply(400, {{"error", Value("invalid_access_token")}, {"error_code", Value(21332)}});
        }
        return jsonReply(200, {{"result", Value("true")}});
    });
    _http.route("/weibo/2/statuses/share.json", [](const ReceivedRequest& request) {
        if (!hasPart(request.body, "access_token", WEIBO_TOKEN) ||
            request.body.find("name=\"pic\"; filename=") == std::string::npos) {
            return jsonReply(400, {{"error", Value("invalid share")}, {"error_code", Value(10008)}});
        }
        return jsonReply(200, {{"idstr", Value("4455667788")}});
    });
}

void FakeSocialNetworks::applyTo(OnlineSettings& settings) const {
    settings.facebookAppId = FACEBOOK_APP_ID;
    settings.facebookAuthorizeUrl = url("/facebook/dialog/oauth");
    settings.facebookTokenUrl = url("/facebook/oauth/access_token");
    // A base address, not a full one: the Facebook routes lie below it, as "/facebook/me" does.
    // The two Weibo bases further down work the same way.
    settings.facebookGraphUrl = url("/facebook");
    settings.weiboAppKey = WEIBO_APP_KEY;
    settings.weiboAppSecret = WEIBO_APP_SECRET;
    settings.weiboAuthorizeUrl = url("/weibo/oauth2/authorize");
    settings.weiboTokenUrl = url("/weibo/oauth2/access_token");
    settings.weiboApiUrl = url("/weibo");
    settings.weiboUploadUrl = url("/weibo");
    settings.redirectPort = 0;
}

// The path includes the network's prefix, as in "/facebook/me". Only routes that go through
// graph() look at it, so the sign-in page and the token address are not affected.
void FakeSocialNetworks::failFacebook(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _facebookFailing = path;
}

// The first check that fails decides the reply: the scripted failure gives 500 even without a
// token, then a missing or unknown token gives 401, then a missing publish permission gives 403.
// Only after these does serve() run.
ScriptedReply FakeSocialNetworks::graph(const ReceivedRequest& request, bool publishing,
                                        const std::function<ScriptedReply()>& serve) {
    {
        // The lock ends with this block because some of the serve callbacks take the same mutex,
        // and a std::mutex must not be locked twice by one thread.
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_facebookFailing.empty() && request.pathOnly() == _facebookFailing) {
            return jsonReply(500, {{"error", Value(ValueMap{{"message", Value(FACEBOOK_ERROR)},
                                                             {"type", Value("OAuthException")},
                                                             {"code", Value(2)}})}});
        }
    }
    const std::string authorization = request.header("Authorization");
    if (authorization != std::string("Bearer ") + FACEBOOK_TOKEN &&
        authorization != std::string("Bearer ") + FACEBOOK_PUBLISH_TOKEN) {
        return jsonReply(401, {{"error", Value(ValueMap{{"message", Value("Invalid OAuth access token.")},
                                                         {"type", Value("OAuthException")},
                                                         {"code", Value(190)}})}});
    }
    // Depends on the grant and not on which of the two tokens came: once it is set, the ordinary
    // token can publish too.
    if (publishing && !facebookPublishGranted) {
        return jsonReply(403, {{"error", Value(ValueMap{{"message", Value("(#200) Requires extended permission: "
                                                                          "publish_actions")},
                                                         {"type", Value("OAuthException")},
                                                         {"code", Value(200)}})}});
    }
    return serve();
}

void FakeSocialNetworks::setFacebookProfile(const ValueMap& profile) {
    std::lock_guard<std::mutex> lock(_mutex);
    _facebookProfile = profile;
}

void FakeSocialNetworks::setWeiboProfile(const ValueMap& profile) {
    std::lock_guard<std::mutex> lock(_mutex);
    _weiboProfile = profile;
}

std::vector<ReceivedRequest> FakeSocialNetworks::requestsFor(const std::string& path) const {
    std::vector<ReceivedRequest> found;
    for (const ReceivedRequest& request : _http.requests()) {
        if (request.pathOnly() == path) found.push_back(request);
    }
    return found;
}

// Answers a sign-in page at once, as if the player had already pressed a button. A request with a
// wrong or missing parameter gets a plain 400 without a redirect, and leaves the kept challenge as
// it was.
ScriptedReply FakeSocialNetworks::authorize(const ReceivedRequest& request, const char* code) {
    const web::FormFields query = web::parseForm(request.query());
    const std::string redirect = value(query, "redirect_uri");
    const std::string state = value(query, "state");
    const std::string client = value(query, "client_id");
    // Compares the pointers, not the text. It holds because the Weibo route passes this very
    // constant; a copy of the same text would be taken for Facebook.
    const bool weibo = code == kWeiboCode;
    if (client != (weibo ? WEIBO_APP_KEY : FACEBOOK_APP_ID) || redirect.empty() || state.empty() ||
        value(query, "response_type") != "code" || value(query, "code_challenge_method") != "S256") {
        return ScriptedReply(400, "bad sign-in request");
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Kept before the redirect goes out, since the game may ask for its token as soon as the
        // code arrives.
        _challenge = value(query, "code_challenge");
    }
    // Each outcome sends the state back unchanged, so the game can match an error as well as a
    // code to the sign-in it started.
    web::FormFields answer;
    switch (decision.load()) {
        case Decision::APPROVE:
            answer = {{"code", code}, {"state", state}};
            break;
        case Decision::DENY:
            answer = {{"error", "access_denied"}, {"error_description", "The player said no."}, {"state", state}};
            break;
        case Decision::FAIL:
            answer = {{"error", "server_error"}, {"error_description", "Sign-in is closed today."}, {"state", state}};
            break;
    }
    return ScriptedReply(302, std::string(), {"Location: " + web::withQuery(redirect, answer)});
}

// Exchanges a code for a token. The order of the checks picks the error: a wrong verifier together
// with a wrong client gives 400 "invalid_grant", and only a request with a valid code and verifier
// can get the 401 "invalid_client".
ScriptedReply FakeSocialNetworks::token(const ReceivedRequest& request, const char* code, bool weibo) {
    const web::FormFields form = web::parseForm(request.body);
    std::string challenge;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Copied out so that the hashing below runs without the lock.
        challenge = _challenge;
    }
    // The redirect address only has to be present; it isn't compared with the one the sign-in page
    // got.
    if (request.method != "POST" || value(form, "grant_type") != "authorization_code" ||
        value(form, "code") != code || value(form, "redirect_uri").empty()) {
        return error(400, "invalid_grant", "The code is not valid.");
    }
    if (challengeOf(value(form, "code_verifier")) != challenge) {
        return error(400, "invalid_grant", "The code verifier does not match.");
    }
    // Only Weibo's exchange needs an application secret; Facebook's rests on the id and the
    // verifier.
    if (value(form, "client_id") != (weibo ? WEIBO_APP_KEY : FACEBOOK_APP_ID) ||
        (weibo && value(form, "client_secret") != WEIBO_APP_SECRET)) {
        return error(401, "invalid_client", "Unknown application.");
    }
    if (weibo) {
        return jsonReply(200, {{"access_token", Value(WEIBO_TOKEN)}, {"expires_in", Value(157679999)},
                               {"uid", Value(WEIBO_UID)}});
    }
    return jsonReply(200, {{"access_token", Value(FACEBOOK_TOKEN)}, {"token_type", Value("bearer")},
                           {"expires_in", Value(5183944)}});
}

// ---- the browser ---------------------------------------------------------------

FakeBrowser::FakeBrowser() {
    // The opener keeps a pointer to this object, so the destructor has to take it out again.
    // Without a browser it fills in the problem and records nothing; otherwise it records the
    // address and returns at once, leaving the request to a thread, so that the game can go on and
    // serve its listener.
    NativeIOS_objc::sharedNative()->setUrlOpener([this](const std::string& url, std::string* problem) {
        if (!installed) {
            *problem = ge::missingUrlHandlerProblem(url);
            return false;
        }
        std::lock_guard<std::mutex> lock(_mutex);
        _opened.push_back(url);
        // std::thread makes its own copy of the address, as the reference may not outlive this
        // call. The thread doesn't take _mutex, so starting it under the lock can't block it.
        if (answers) _visits.emplace_back(&FakeBrowser::visit, this, url);
        return true;
    });
}

FakeBrowser::~FakeBrowser() {
    // Comes first, so that no new visit is added once the list below has been taken.
    NativeIOS_objc::sharedNative()->setUrlOpener(nullptr);
    std::vector<std::thread> visits;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Moved out under the lock and joined without it, so a slow visit doesn't hold up
        // opened().
        visits.swap(_visits);
    }
    // Destroying a thread that was not joined would end the program, and a visit still uses this
    // object. The time limit in visitNow() bounds the wait.
    for (std::thread& visit : visits) visit.join();
}

std::vector<std::string> FakeBrowser::opened() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _opened;
}

// The status is that of the last response, after the redirects. It stays -1 when there is no
// handle or the transfer fails, which includes a timeout or more than three redirects.
long FakeBrowser::visitNow(const std::string& url) {
    CURL* curl = curl_easy_init();
    if (!curl) return -1;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    // Visits run on several threads, where curl must not use signals for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The plus turns the lambda into a plain function pointer, which a variadic call needs. The
    // body is dropped, but its full size must be returned, or curl takes it for a failed write.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
#if LIBCURL_VERSION_NUM >= 0x075500
    // These options came with curl 7.85.0 (0x075500). They keep both the first request and the
    // redirects to plain HTTP, which is what the local servers speak.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http");
#endif
    long status = -1;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return status;
}

}  // namespace game_test
