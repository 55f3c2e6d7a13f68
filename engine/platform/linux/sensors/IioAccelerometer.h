#pragma once
// Linux IIO accelerometers, read through sysfs: a device folder
// <sysfsRoot>/bus/iio/devices/iio:deviceN with in_accel_{x,y,z}_raw and a
// scale (of the axis, else in_accel_scale) and an offset (the same way; none
// is 0). Its mount matrix turns the sensor's axes into the device's: udev's
// ACCEL_MOUNT_MATRIX where the udev database has one, else the sensor's own
// in_accel_mount_matrix, else in_mount_matrix; without one the sensor is
// mounted straight.
//
// Where the device's buffered interface can be had (IioBuffer.h), the three
// axes of a sample come from one scan of the device; elsewhere (no
// permission to enable it, the usual case for a user) from the three raw
// files, opened afresh for every reading, so a device that went away reads
// as gone. A device whose buffer another program holds (the desktop's
// orientation service) reads as busy, and names the holder where it can be
// seen. The device nodes are looked for in /dev, beside /sys (for a tree
// elsewhere, in its folder "dev"), the processes in /proc (in its "proc").
#include <functional>
#include <memory>
#include <string>

#include "platform/linux/sensors/MotionDevices.h"

namespace ge {

// A property of a device of the iio subsystem ("iio:device0") as the udev
// database gives it (ACCEL_MOUNT_MATRIX, ACCEL_LOCATION); empty when none.
using DeviceProperty = std::function<std::string(const std::string& device, const std::string& key)>;

// The accelerometer to read among those of the tree: one in the display
// (ACCEL_LOCATION=display, or a label of "accel-display") first, one in the
// base (ACCEL_LOCATION=base, or "accel-base") last, the lowest number among
// equals; null when none. An empty `property` answers nothing.
std::unique_ptr<MotionDevice> openIioAccelerometer(const std::string& sysfsRoot, const DeviceProperty& property);

}  // namespace ge
