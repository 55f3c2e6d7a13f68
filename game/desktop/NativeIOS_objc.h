#pragma once
// The platform side of NativeIOS. Here the store page and links open in the
// desktop's application for them (its web browser, found through GIO, see
// platform/linux/desktop/UrlOpener.h). Only http and https addresses are opened;
// anything else is refused with a log line. When the desktop has no browser
// for a page the player asked for, an alert says so.
#include <functional>
#include <string>

class NativeIOS_objc {
public:
    // Opens an address that has passed the checks; true when it was handed
    // on, else false with the reason in words for the player in `problem`.
    using UrlOpener = std::function<bool(const std::string& url, std::string* problem)>;

    // The shared instance, created on first use.
    static NativeIOS_objc* sharedNative();

    // Opens the store page of the item; an identifier with characters other
    // than letters, digits, ".", "-" and "_" is refused.
    void openStore(const std::string& itemId);
    // Opens an http or https address; false (logged) when it was refused or
    // nothing could open it, with the reason in `problem` (when given) in the
    // latter case.
    bool openLink(const std::string& url, std::string* problem = nullptr);
    // The same for a page the player asked for: one that the desktop cannot
    // open is told in an alert.
    void showPage(const std::string& url);

    // The store page address of an item, or "" when the identifier is refused.
    static std::string storePageUrl(const std::string& itemId);
    // True for an http or https address with something after "://" and no
    // control characters or spaces.
    static bool isOpenableUrl(const std::string& url);

    // Replaces what opens addresses; an empty opener puts the desktop's back.
    void setUrlOpener(UrlOpener opener);

private:
    NativeIOS_objc() = default;

    UrlOpener _opener;
};
