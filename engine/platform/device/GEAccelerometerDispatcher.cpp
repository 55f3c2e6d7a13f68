/*
 * Enabling starts the motion source with a callback into accelerometer(), which copies the sample
 * into one reused Acceleration, turns x and y to the status bar orientation and dispatches the
 * event before returning. The z axis is passed on unturned.
 */
#include "platform/device/GEAccelerometerDispatcher.h"

#include "base/Acceleration.h"
#include "base/Services.h"
#include "base/EventAcceleration.h"
#include "scene/EventDispatcher.h"
#include "platform/linux/sensors/MotionSource.h"
#include "platform/linux/app/PlatformApplication.h"

namespace ge {

namespace {

// The values are matched against what getStatusBarOrientation returns, so the numbers matter.
enum Orientation {
    PORTRAIT = 1,
    PORTRAIT_UPSIDE_DOWN = 2,
    LANDSCAPE_RIGHT = 3,
    LANDSCAPE_LEFT = 4,
};

}  // namespace

GEAccelerometerDispatcher* GEAccelerometerDispatcher::sharedAccelerometerDispather() {
    static GEAccelerometerDispatcher* shared = new GEAccelerometerDispatcher();
    return shared;
}

GEAccelerometerDispatcher::GEAccelerometerDispatcher()
    : _acceleration(new Acceleration()), _motionManager(new MotionSource()) {}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
GEAccelerometerDispatcher::~GEAccelerometerDispatcher() = default;

void GEAccelerometerDispatcher::setAccelerometerEnabled(bool isEnabled) {
    if (isEnabled) {
        // Capturing `this` holds because the shared dispatcher is never deleted.
        _motionManager->startUpdates([this](const MotionSample& sample) { accelerometer(sample); });
    } else {
        _motionManager->stopUpdates();
    }
}

void GEAccelerometerDispatcher::setAccelerometerInterval(float interval) {
    _motionManager->setUpdateInterval(interval);
}

void GEAccelerometerDispatcher::accelerometer(const MotionSample& sample) {
    Acceleration& a = *_acceleration;
    a.x = sample.x;
    a.y = sample.y;
    a.z = sample.z;
    a.timestamp = sample.timestamp;
    // An orientation not yet known leaves the axes as they are.
    switch (PlatformApplication::getStatusBarOrientation()) {
        case PORTRAIT:
            break;
        case PORTRAIT_UPSIDE_DOWN:
            a.x = -sample.y;
            a.y = -sample.x;
            break;
        case LANDSCAPE_RIGHT:
            // Reads from the sample, as a.x is already overwritten when a.y is set: (0.5, -0.25)
            // becomes (0.25, 0.5).
            a.x = -sample.y;
            a.y = sample.x;
            break;
        case LANDSCAPE_LEFT:
            a.x = sample.y;
            a.y = -sample.x;
            break;
        default:
            break;
    }
    EventAcceleration event(a);
    Services::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace ge
