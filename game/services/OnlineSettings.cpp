/*
 * Keeps the one current set of online settings, read from a JSON file on first use and checked
 * before any value is taken over. get reads the file when there is no current set, set replaces
 * the set in memory, and reload drops it so that the next get reads again. File values (through
 * apply) and values given to set both pass through checkedSettings, which judges each setting by
 * itself. Nothing here writes the file.
 */
#include "services/OnlineSettings.h"

#include <memory>

#include "base/Log.h"
#include "common/JsonConverter.h"
#include "files/FileUtils.h"
#include "services/WebForm.h"

namespace {

const char* const kSettingsFile = "online_settings.json";

// Null means the file has not been read yet, or is to be read again.
std::unique_ptr<OnlineSettings>& current() {
    static std::unique_ptr<OnlineSettings> settings;
    return settings;
}

// The settings file over the defaults.
std::unique_ptr<OnlineSettings> readSettingsFile() {
    auto settings = std::make_unique<OnlineSettings>();
    ge::FileUtils* files = ge::FileUtils::getInstance();
    if (!files) return settings;
    const std::string path = files->getWritablePath() + kSettingsFile;
    if (!files->isFileExist(path)) return settings;
    const std::string text = files->getStringFromFile(path);
    ge::ValueMap map;
    if (!JsonConverter::getInstance()->parseValueMap(text.c_str(), text.size(), map)) {
        ge::log("OnlineSettings: %s is not a JSON object; the defaults stay", path.c_str());
        return settings;
    }
    // The result is not needed: refused entries are logged and keep their defaults, the others are
    // taken.
    settings->apply(map);
    return settings;
}

// The text settings by their names in the settings file; `address` marks
// those that must pass isAllowedServiceUrl.
struct TextSetting {
    const char* name;
    std::string OnlineSettings::*member;
    bool address;
};
// apply and checkedSettings both walk this table, so a new text setting needs its row here to be
// read from the file or taken over by set.
const TextSetting kTexts[] = {
    {"server_url", &OnlineSettings::serverUrl, true},
    {"store_page_url", &OnlineSettings::storePageUrl, true},
    {"facebook_app_id", &OnlineSettings::facebookAppId, false},
    {"facebook_app_secret", &OnlineSettings::facebookAppSecret, false},
    {"facebook_authorize_url", &OnlineSettings::facebookAuthorizeUrl, true},
    {"facebook_token_url", &OnlineSettings::facebookTokenUrl, true},
    {"facebook_graph_url", &OnlineSettings::facebookGraphUrl, true},
    {"weibo_app_key", &OnlineSettings::weiboAppKey, false},
    {"weibo_app_secret", &OnlineSettings::weiboAppSecret, false},
    {"weibo_authorize_url", &OnlineSettings::weiboAuthorizeUrl, true},
    {"weibo_token_url", &OnlineSettings::weiboTokenUrl, true},
    {"weibo_api_url", &OnlineSettings::weiboApiUrl, true},
    {"weibo_upload_url", &OnlineSettings::weiboUploadUrl, true},
};

// `wanted` where each setting passes its check, `base` where it does not.
OnlineSettings checkedSettings(const OnlineSettings& base, const OnlineSettings& wanted, bool* accepted) {
    // Starts from base, so a refused value leaves the old one in place.
    OnlineSettings checked = base;
    for (const auto& text : kTexts) {
        const std::string& value = wanted.*text.member;
        if (!text.address || OnlineSettings::isAllowedServiceUrl(value)) {
            checked.*text.member = value;
        } else if (value != base.*text.member) {
            ge::log("OnlineSettings: %s \"%s\" refused: only https, or http on this machine", text.name,
                    value.c_str());
            *accepted = false;
        }
    }
    // Port 0 is accepted; -1 and 65536 are not.
    if (wanted.redirectPort >= 0 && wanted.redirectPort <= 65535) {
        checked.redirectPort = wanted.redirectPort;
    } else {
        ge::log("OnlineSettings: redirect_port %d refused", wanted.redirectPort);
        *accepted = false;
    }
    if (wanted.signInTimeoutSeconds > 0) {
        checked.signInTimeoutSeconds = wanted.signInTimeoutSeconds;
    } else {
        ge::log("OnlineSettings: sign_in_timeout %d refused", wanted.signInTimeoutSeconds);
        *accepted = false;
    }
    return checked;
}

}  // namespace

const OnlineSettings& OnlineSettings::get() {
    if (!current()) current() = readSettingsFile();
    return *current();
}

bool OnlineSettings::set(const OnlineSettings& settings) {
    bool accepted = true;
    OnlineSettings checked = checkedSettings(get(), settings, &accepted);
    // The old object is destroyed here, so a reference from an earlier get must not be used
    // afterwards; the same goes for reload. The checked copy is already complete, so the argument
    // may be the current set itself.
    current() = std::make_unique<OnlineSettings>(checked);
    return accepted;
}

void OnlineSettings::reload() { current().reset(); }

bool OnlineSettings::apply(const ge::ValueMap& map) {
    // Starting from a copy means that names absent from the map keep their present values.
    OnlineSettings wanted = *this;
    for (const auto& text : kTexts) {
        auto found = map.find(text.name);
        if (found != map.end()) wanted.*text.member = found->second.asString();
    }
    if (auto found = map.find("redirect_port"); found != map.end()) wanted.redirectPort = found->second.asInt();
    if (auto found = map.find("sign_in_timeout"); found != map.end())
        wanted.signInTimeoutSeconds = found->second.asInt();
    bool accepted = true;
    *this = checkedSettings(*this, wanted, &accepted);
    return accepted;
}

bool OnlineSettings::isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8 in the dotted form the address parser gives.
    if (host.compare(0, 4, "127.") != 0) return false;
    // The rest must be digits and exactly three dots; a host name that merely begins with "127."
    // is turned down at its first letter.
    int dots = 0;
    for (char c : host) {
        if (c == '.') {
            ++dots;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return dots == 3;
}

bool OnlineSettings::isAllowedServiceUrl(const std::string& url) {
    web::Address address;
    // An address that does not parse or names no host fails under either scheme.
    if (!web::parseAddress(url, &address) || address.host.empty()) return false;
    if (address.scheme == "https") return true;
    return address.scheme == "http" && isLoopbackHost(address.host);
}
