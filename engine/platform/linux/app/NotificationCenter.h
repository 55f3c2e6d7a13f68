#pragma once
// The default notification centre: named notifications without payload,
// delivered at once, on the posting thread, to every observer of the name in
// the order they were added. Any thread may add, remove or post.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ge {

class NotificationCenter {
public:
    static NotificationCenter* getInstance();

    // `observer` only identifies the registration for removal.
    void addObserver(const void* observer, const std::string& name, std::function<void()> handler);
    // Every registration of the observer (all names).
    void removeObserver(const void* observer);
    void postNotification(const std::string& name);

private:
    struct Registration {
        std::function<void()> handler;
        std::atomic<bool> active{true};
    };
    struct Entry {
        const void* observer;
        std::string name;
        std::shared_ptr<Registration> registration;
    };

    std::mutex _mutex;
    std::vector<Entry> _entries;
};

}  // namespace ge
