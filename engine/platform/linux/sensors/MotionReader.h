#pragma once
// Reads an accelerometer on a thread of its own, since sysfs reads of a
// sensor hub can take milliseconds each. The owner asks for readings and
// hears back through `deliver`, on the reader's thread; requests that come
// while an earlier one still waits are answered together, by one reading
// that names the last of them. Without a device the reader looks for one: at
// the first request, then with back-off counted in the requests' own times,
// so a device that goes away and comes back (under the same or a new name)
// is found again.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/linux/sensors/MotionDevices.h"

namespace ge {

struct MotionReading {
    enum class News {
        None,
        Found,     // `device` is read from now on
        NotFound,  // the first search found nothing (said once)
        Lost,      // `device` went away; no samples until one is found
        Busy,      // `holder` holds `device` (said once until it gives a sample)
    };
    News news = News::None;
    std::string device;
    std::string holder;
    bool hasSample = false;
    double x = 0.0, y = 0.0, z = 0.0;
    int64_t time = 0;       // the request's
    uint64_t request = 0;   // the number of the last request it answers
};

class MotionReader {
public:
    using Find = std::function<std::unique_ptr<MotionDevice>()>;
    using Deliver = std::function<void(const MotionReading&)>;

    // Searches again after this long without a device, doubling up to the
    // longest, in microseconds.
    static constexpr int64_t kFirstBackoff = 250000;
    static constexpr int64_t kLongestBackoff = 4000000;

    // `sayNotFound`: whether a first search that finds nothing is news.
    MotionReader(Find find, Deliver deliver, bool sayNotFound = true);
    // Waits for a reading under way.
    ~MotionReader();
    MotionReader(const MotionReader&) = delete;
    MotionReader& operator=(const MotionReader&) = delete;

    // A sample (or with `sample` false, only the search for a device) at
    // `time`, in microseconds; the request's number (counting from 1).
    uint64_t request(int64_t time, bool sample);

private:
    void run();
    MotionReading serve(int64_t time, bool sample, uint64_t request);
    // Schedules the next search.
    void searchFailed(MotionReading& reading);

    Find _find;
    Deliver _deliver;

    // The reader thread's own.
    std::unique_ptr<MotionDevice> _device;
    bool _sayNotFound;
    bool _saidBusy = false;
    int64_t _nextSearch = 0;
    int64_t _backoff = kFirstBackoff;

    std::mutex _mutex;
    std::condition_variable _wake;
    bool _pending = false;
    bool _pendingSample = false;
    int64_t _pendingTime = 0;
    uint64_t _requests = 0;
    bool _quit = false;
    std::thread _thread;
};

}  // namespace ge
