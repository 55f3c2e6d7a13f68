/*
 * Answers requests for accelerometer samples on a worker thread. request() leaves the newest
 * request in the pending fields and wakes run(), which copies them out and lets serve() search for
 * a device or read the one it has, then hands the reading to _deliver. The device, the back-off
 * and the said-once flags belong to the worker and take no lock; the pending fields, _requests and
 * _quit are shared and are touched under _mutex.
 */
#include "platform/linux/sensors/MotionReader.h"

#include <algorithm>
#include <utility>

namespace ge {

MotionReader::MotionReader(Find find, Deliver deliver, bool sayNotFound)
    : _find(std::move(find)), _deliver(std::move(deliver)), _sayNotFound(sayNotFound) {
    // Started in the body, once the other members are initialised, since run() uses them at once.
    _thread = std::thread([this] { run(); });
}

MotionReader::~MotionReader() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // run() tests _quit before _pending, so a request still waiting here goes unanswered.
        _quit = true;
    }
    _wake.notify_one();
    _thread.join();
}

uint64_t MotionReader::request(int64_t time, bool sample) {
    uint64_t number = 0;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A sample asked for earlier and still waiting survives a later search-only request.
        // Without the _pending test, the flag left by a request already served would count again.
        _pendingSample = (_pending && _pendingSample) || sample;
        _pending = true;
        _pendingTime = time;
        number = ++_requests;
    }
    _wake.notify_one();
    return number;
}

void MotionReader::run() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _quit || _pending; });
        if (_quit) return;
        _pending = false;
        const int64_t time = _pendingTime;
        const bool sample = _pendingSample;
        const uint64_t request = _requests;
        // Serving unlocked keeps request() from blocking its caller for the length of a sensor
        // read.
        lock.unlock();
        _deliver(serve(time, sample, request));
        lock.lock();
    }
}

MotionReading MotionReader::serve(int64_t time, bool sample, uint64_t request) {
    MotionReading reading;
    reading.time = time;
    reading.request = request;
    bool found = false;
    if (!_device && time >= _nextSearch) {
        _device = _find();
        found = _device != nullptr;
        if (!found) searchFailed(reading);
    }
    if (_device && sample) {
        switch (_device->read(reading.x, reading.y, reading.z)) {
            case MotionRead::Sample:
                reading.hasSample = true;
                _backoff = kFirstBackoff;
                _saidBusy = false;
                break;
            case MotionRead::Nothing:
                break;
            case MotionRead::Busy:
                if (_saidBusy) break;
                _saidBusy = true;
                reading.news = MotionReading::News::Busy;
                reading.device = _device->name();
                reading.holder = _device->holder();
                break;
            case MotionRead::Gone:
                // One found and gone at once counts as none found.
                if (found) {
                    // Clearing found also keeps the block after the switch from asking the reset
                    // _device for its name.
                    found = false;
                    searchFailed(reading);
                } else {
                    reading.news = MotionReading::News::Lost;
                    reading.device = _device->name();
                    _nextSearch = time + _backoff;
                }
                _device.reset();
                _saidBusy = false;
                break;
        }
    }
    // A device found busy is said to be busy.
    if (found && reading.news != MotionReading::News::Busy) {
        reading.news = MotionReading::News::Found;
        reading.device = _device->name();
    }
    _sayNotFound = false;
    return reading;
}

void MotionReader::searchFailed(MotionReading& reading) {
    if (_sayNotFound) reading.news = MotionReading::News::NotFound;
    _nextSearch = reading.time + _backoff;
    // Failures in a row wait 250000, 500000, 1000000, 2000000, then 4000000 microseconds; a sample
    // brings the wait back to the first.
    _backoff = std::min(_backoff * 2, kLongestBackoff);
}

}  // namespace ge
