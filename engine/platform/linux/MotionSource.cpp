#include "platform/linux/MotionSource.h"

#include <algorithm>
#include <utility>

namespace ge {

std::vector<MotionSource*>& MotionSource::running() {
    static std::vector<MotionSource*> sources;
    return sources;
}

MotionSource::~MotionSource() { stopUpdates(); }

void MotionSource::startUpdates(Handler handler) {
    stopUpdates();
    if (!handler) return;
    _handler = std::move(handler);
    running().push_back(this);
}

void MotionSource::stopUpdates() {
    _handler = nullptr;
    auto& sources = running();
    sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
}

void MotionSource::inject(const MotionSample& sample) {
    // A handler may stop its source while it runs.
    const std::vector<MotionSource*> sources = running();
    for (MotionSource* source : sources) {
        auto& now = running();
        if (std::find(now.begin(), now.end(), source) == now.end()) continue;
        Handler handler = source->_handler;
        if (handler) handler(sample);
    }
}

}  // namespace ge
