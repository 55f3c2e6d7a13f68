#include "platform/Device.h"

#include "platform/ios/GEAccelerometerDispatcher.h"

namespace ge {

void Device::setAccelerometerEnabled(bool isEnabled) {
    GEAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval) {
    GEAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(interval);
}

}  // namespace ge
