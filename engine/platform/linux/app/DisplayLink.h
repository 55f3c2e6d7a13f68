#pragma once
// A display link: calls its target once every n refreshes of a 60 Hz display,
// from the run loop it was added to. The refreshes are counted from the time
// it was added, on exact multiples of the refresh period, so the calls do not
// drift; refreshes missed while the main thread was busy are skipped, not
// made up for.
#include <cstdint>
#include <functional>

#include "platform/linux/app/RunLoop.h"

namespace ge {

class DisplayLink : public RunLoopTimer {
public:
    static constexpr int kRefreshesPerSecond = 60;

    using Target = std::function<void(DisplayLink*)>;
    explicit DisplayLink(Target target);
    ~DisplayLink() override;

    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Refreshes per call; values below 1 count as 1.
    void setFrameInterval(int interval);
    int frameInterval() const { return _frameInterval; }

    // Starts counting refreshes now; the first call comes after one interval.
    void addToRunLoop(RunLoop* loop);
    // Removes the link from its run loop; no call comes after this.
    void invalidate();
    RunLoop* runLoop() const { return _loop; }

    int64_t nextFireTime() const override;
    void fire(int64_t now) override;
    void detachedFromRunLoop() override { _loop = nullptr; }

private:
    // The time of refresh number `index` after the origin.
    int64_t refreshTime(int64_t index) const;

    Target _target;
    int _frameInterval = 1;
    RunLoop* _loop = nullptr;
    int64_t _origin = 0;
    int64_t _nextRefresh = 0;
};

}  // namespace ge
