/*
 * Lowers the process's RLIMIT_RTTIME and hands the limit from before the first change to child
 * programs. Both lowering functions take one mutex and call noteStart before they change anything;
 * ChildRealtimeCpuLimit copies that note under the same mutex. The copy reaches a child directly
 * through apply(), or as text written by argument() and read back by applyArgument(). apply() and
 * the restore function take no lock and use raw system calls.
 */
#include "platform/linux/app/RealtimeCpuLimit.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace ge {

namespace {

// Held while the limit changes.
std::mutex& limitMutex() {
    static std::mutex* s_mutex = new std::mutex();
    return *s_mutex;
}

// The limit the process started with, once it was changed.
bool s_startKnown = false;
struct rlimit s_start {};
// Atomic so that a signal handler can read it without the mutex; 0 means nothing was lowered yet.
std::atomic<rlim_t> s_loweredSoft{0};

// With the lock held, before the first change.
void noteStart() {
    if (s_startKnown) return;
    if (::getrlimit(RLIMIT_RTTIME, &s_start) != 0) s_start.rlim_cur = s_start.rlim_max = RLIM_INFINITY;
    s_startKnown = true;
}

// The system calls themselves, async-signal-safe.
bool readLimit(struct rlimit& limit) { return ::syscall(SYS_prlimit64, 0, RLIMIT_RTTIME, nullptr, &limit) == 0; }
bool setLimit(const struct rlimit& limit) { return ::syscall(SYS_prlimit64, 0, RLIMIT_RTTIME, &limit, nullptr) == 0; }

const char kArgumentPrefix[] = "--realtime-cpu-limit=";

std::string limitWords(rlim_t value) { return value == RLIM_INFINITY ? "unlimited" : std::to_string(value); }

bool limitFromWords(const std::string& words, rlim_t& value) {
    if (words == "unlimited") {
        value = RLIM_INFINITY;
        return true;
    }
    // strtoull would also take leading spaces and a sign, and turn "-1" into a huge limit, so only
    // digits pass; a number too large shows as ERANGE in errno.
    if (words.empty() || words.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    value = static_cast<rlim_t>(std::strtoull(words.c_str(), nullptr, 10));
    return errno == 0;
}

}  // namespace

bool lowerRealtimeCpuSoftLimit(rlim_t soft) {
    std::lock_guard<std::mutex> lock(limitMutex());
    noteStart();
    struct rlimit limit;
    if (::getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > soft) {
        // The kernel refuses a soft limit above the hard one, so asking for 200000 under a hard
        // limit of 150000 sets 150000. RLIM_INFINITY is the largest rlim_t, so an unlimited hard
        // limit leaves the request as it is.
        limit.rlim_cur = std::min(soft, limit.rlim_max);
        if (::setrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    }
    s_loweredSoft.store(limit.rlim_cur);
    return true;
}

bool lowerRealtimeCpuHardLimit(rlim_t hard) {
    std::lock_guard<std::mutex> lock(limitMutex());
    noteStart();
    struct rlimit limit;
    if (::getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= hard) return true;
    limit.rlim_max = hard;
    // The soft limit has to come down in the same call, or setrlimit refuses a hard limit below
    // it.
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > hard) limit.rlim_cur = hard;
    return ::setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

rlim_t loweredRealtimeCpuSoftLimit() { return s_loweredSoft.load(); }

void restoreLoweredRealtimeCpuSoftLimit() {
    const rlim_t soft = s_loweredSoft.load();
    if (soft == 0) return;
    struct rlimit limit;
    if (!readLimit(limit)) return;
    limit.rlim_cur = std::min(soft, limit.rlim_max);
    setLimit(limit);
}

ChildRealtimeCpuLimit::ChildRealtimeCpuLimit() {
    std::lock_guard<std::mutex> lock(limitMutex());
    _changed = s_startKnown;
    _start = s_start;
}

void ChildRealtimeCpuLimit::apply() const {
    if (!_changed || setLimit(_start)) return;
    // Without the right to raise the hard limit again, the soft one alone.
    struct rlimit limit;
    if (!readLimit(limit)) return;
    // An unlimited start becomes the current hard limit, the most that is still allowed: with the
    // hard limit now 200000, the child gets a soft limit of 200000.
    limit.rlim_cur = _start.rlim_cur == RLIM_INFINITY ? limit.rlim_max : std::min(_start.rlim_cur, limit.rlim_max);
    setLimit(limit);
}

void ChildRealtimeCpuLimit::applyInChild(void* limit) { static_cast<const ChildRealtimeCpuLimit*>(limit)->apply(); }

std::string ChildRealtimeCpuLimit::argument() const {
    if (!_changed) return "";
    // A start of 200000 soft and unlimited hard reads "--realtime-cpu-limit=200000:unlimited".
    return kArgumentPrefix + limitWords(_start.rlim_cur) + ":" + limitWords(_start.rlim_max);
}

bool ChildRealtimeCpuLimit::applyArgument(const std::string& argument) {
    if (argument.empty()) return true;
    const std::string prefix = kArgumentPrefix;
    if (argument.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string words = argument.substr(prefix.size());
    const size_t colon = words.find(':');
    ChildRealtimeCpuLimit limit;
    if (colon == std::string::npos || !limitFromWords(words.substr(0, colon), limit._start.rlim_cur) ||
        !limitFromWords(words.substr(colon + 1), limit._start.rlim_max)) {
        return false;
    }
    // Set by hand, since a fresh process has lowered nothing itself and apply() does nothing while
    // this is false.
    limit._changed = true;
    limit.apply();
    return true;
}

}  // namespace ge
