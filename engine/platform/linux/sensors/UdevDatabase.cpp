/*
 * Looks up udev properties of iio devices by device name and key, through a function object that
 * shares ownership of the libudev context.
 */
#include "platform/linux/sensors/UdevDatabase.h"

#include <libudev.h>

#include <memory>

namespace ge {

namespace {

struct UdevUnref {
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
using UdevDevice = std::unique_ptr<udev_device, UdevUnref>;

}  // namespace

DeviceProperty udevIioDeviceProperty() {
    std::shared_ptr<udev> context(udev_new(), UdevUnref());
    if (!context) return nullptr;
    return [context](const std::string& device, const std::string& key) -> std::string {
        UdevDevice entry(udev_device_new_from_subsystem_sysname(context.get(), "iio", device.c_str()));
        if (!entry) return std::string();
        const char* value = udev_device_get_property_value(entry.get(), key.c_str());
        // The text belongs to entry, which is released on return, so it is copied into the result;
        // a missing property gives an empty string.
        return value ? value : std::string();
    };
}

}  // namespace ge
