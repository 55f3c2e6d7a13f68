/*
 * Opens web pages for the game through a replaceable opener, by default the desktop's own. An item
 * identifier becomes a store address, which passes through showPage() to openLink(), where the
 * address check and the call of the opener sit. A refused address is logged, while a failure of
 * the opener also reaches the player when it comes with a reason.
 */
#include "desktop/NativeIOS_objc.h"

#include <strings.h>

#include "base/Log.h"
#include "desktop/AlertTexts.h"
#include "platform/MessageBox.h"
#include "platform/linux/desktop/UrlOpener.h"

namespace {

// The store page of an item is this address followed by its identifier.
const char* const kStorePagePrefix = "https://apps.apple.com/app/id";

bool startsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::char_traits<char>::length(prefix);
    return text.size() >= n && ::strncasecmp(text.c_str(), prefix, n) == 0;
}

}  // namespace

NativeIOS_objc* NativeIOS_objc::sharedNative() {
    static NativeIOS_objc* shared = new NativeIOS_objc();
    return shared;
}

void NativeIOS_objc::setUrlOpener(UrlOpener opener) { _opener = std::move(opener); }

// The engine's check of an address to open, for web addresses alone (it also
// takes mail addresses).
bool NativeIOS_objc::isOpenableUrl(const std::string& url) {
    return (startsWithNoCase(url, "https://") || startsWithNoCase(url, "http://")) && ge::isOpenableUrl(url);
}

std::string NativeIOS_objc::storePageUrl(const std::string& itemId) {
    if (itemId.empty()) return "";
    // One character outside the list refuses the whole identifier, so "12/34" or "12?x=1" cannot
    // alter the path or query of the store address, while "id-7.a" passes.
    for (unsigned char c : itemId) {
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             c == '.' || c == '-' || c == '_';
        if (!allowed) return "";
    }
    return kStorePagePrefix + itemId;
}

void NativeIOS_objc::openStore(const std::string& itemId) {
    const std::string url = storePageUrl(itemId);
    if (url.empty()) {
        ge::log("NativeIOS: refused to open the store page of \"%s\": not a store identifier", itemId.c_str());
        return;
    }
    showPage(url);
}

bool NativeIOS_objc::openLink(const std::string& url, std::string* problem) {
    std::string why;
    if (!isOpenableUrl(url)) {
        ge::log("NativeIOS: refused to open \"%s\": only http and https addresses are opened", url.c_str());
    } else if (_opener ? _opener(url, &why) : ge::openUrlWithDesktop(url, &why)) {
        return true;
    } else {
        ge::log("NativeIOS: could not open %s: %s", url.c_str(), why.c_str());
    }
    // The reason is still empty after a refusal, and that is how showPage() and
    // OAuthSignIn::begin() tell a refused address from one the opener failed on.
    if (problem) *problem = why;
    return false;
}

void NativeIOS_objc::showPage(const std::string& url) {
    std::string problem;
    if (openLink(url, &problem) || problem.empty()) return;
    const std::string message = url + " cannot open: " + problem + ".";
    ge::MessageBox(message.c_str(), localizedAlertText("alert_error_title", "Something went wrong").c_str(),
                   alertOkButton().c_str());
}
