#pragma once
// The udev database of the running system, through libudev: the properties
// udev keeps of the devices in /sys (among them what its hardware database
// knows of a machine's sensors).
#include "platform/linux/sensors/IioAccelerometer.h"

namespace ge {

// Properties of devices of the iio subsystem; one that answers nothing when
// udev is not there.
DeviceProperty udevIioDeviceProperty();

}  // namespace ge
