/*
 * Keeps a locked list of handlers by observer and name; a post copies the matching registrations
 * and then calls them without the lock.
 */
#include "platform/linux/app/NotificationCenter.h"

#include <algorithm>

namespace ge {

NotificationCenter* NotificationCenter::getInstance() {
    // Not deleted, so it can still be used while static objects are destroyed at exit.
    static NotificationCenter* center = new NotificationCenter();
    return center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto registration = std::make_shared<Registration>();
    registration->handler = std::move(handler);
    _entries.push_back({observer, name, std::move(registration)});
}

void NotificationCenter::removeObserver(const void* observer) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto removed = [observer](const Entry& e) {
        if (e.observer != observer) return false;
        // Erasing the entry does not reach a post that has already copied the registration; the
        // flag does.
        e.registration->active = false;
        return true;
    };
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), removed), _entries.end());
}

void NotificationCenter::postNotification(const std::string& name) {
    // Handlers run outside the lock, so they may add or remove observers; one
    // removed by an earlier handler of the same post is skipped.
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The shared pointers keep a handler alive during its call, even when it removes its own
        // observer.
        for (const Entry& e : _entries)
            if (e.name == name) matching.push_back(e.registration);
    }
    for (const auto& registration : matching)
        if (registration->active) registration->handler();
}

}  // namespace ge
