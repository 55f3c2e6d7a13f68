/*
 * Takes the time from the game clock and passes store pages and links to the platform glue's
 * shared object, by way of a private Impl.
 */
#include "services/NativeIOS.h"

#include "common/GameClock.h"
#include "desktop/NativeIOS_objc.h"

// Forwards to the platform glue; it holds no state.
class NativeIOS::Impl {
public:
    double getCurrentTime() { return GameClock::now(); }
    void openStore(const std::string& itemId) { NativeIOS_objc::sharedNative()->openStore(itemId); }
    void openLink(const std::string& url) { NativeIOS_objc::sharedNative()->showPage(url); }
};

NativeIOS::NativeIOS() : _impl(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to destroy it.
NativeIOS::~NativeIOS() = default;

double NativeIOS::getCurrentTime() { return _impl->getCurrentTime(); }

void NativeIOS::openStore(const std::string& itemId) { _impl->openStore(itemId); }

void NativeIOS::openLink(const std::string& url) { _impl->openLink(url); }
