#pragma once
// The platform services the game logic needs: the time of day, the store page
// of an item and opening a web link. The game context owns the one instance.
#include <memory>
#include <string>

class NativeIOS {
public:
    class Impl;

    NativeIOS();
    ~NativeIOS();
    NativeIOS(const NativeIOS&) = delete;
    NativeIOS& operator=(const NativeIOS&) = delete;

    // Seconds since 1 January 1970, with fraction.
    double getCurrentTime();
    // Shows the store page of the item (as a web page, see openLink).
    void openStore(const std::string& itemId);
    // Opens a web address (http or https) outside the game; when the desktop
    // cannot, an alert tells the player why.
    void openLink(const std::string& url);

private:
    std::unique_ptr<Impl> _impl;
};
