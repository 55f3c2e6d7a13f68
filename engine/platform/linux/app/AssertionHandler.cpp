/*
 * Logs failed assertions and passes them to one process-wide hook, guarded by a mutex.
 */
#include "platform/linux/app/AssertionHandler.h"

#include <mutex>

#include "base/Log.h"

namespace ge {

namespace {
std::mutex s_hookMutex;
AssertionHook s_hook;
}  // namespace

void reportAssertionFailure(const char* method, const char* message) {
    log("Assertion failure in %s: %s", method, message);
    // The copy is called unlocked, so a hook may replace itself or report another failure without
    // a deadlock.
    AssertionHook hook;
    {
        std::lock_guard<std::mutex> lock(s_hookMutex);
        hook = s_hook;
    }
    if (hook) hook(method, message);
}

void setAssertionHook(AssertionHook hook) {
    std::lock_guard<std::mutex> lock(s_hookMutex);
    s_hook = std::move(hook);
}

}  // namespace ge
