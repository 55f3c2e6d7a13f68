#pragma once
// The buffered interface of a Linux IIO device: the values of its channels
// captured together, one scan at a time, read from its device node
// (/dev/iio:deviceN) rather than from one sysfs file a channel. Enabling it
// takes writing to the device's sysfs folder (scan_elements/*_en,
// buffer/enable, trigger/current_trigger), which only a privileged user or
// a udev rule may allow; and one program at a time holds a device's buffer,
// with its node open (the desktop's orientation service, iio-sensor-proxy,
// holds it while it runs). A buffer left enabled with no program holding its
// node (its holder crashed) is taken back.
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/sensors/MotionDevices.h"

namespace ge {

class IioBuffer {
public:
    enum class Opened {
        Ready,
        Unavailable,  // no scan elements of the channels, no permission, no node
        Busy,         // another program holds the buffer
    };

    // Opens the node `node` of the device whose sysfs folder is `folder`,
    // then enables the channels (as "in_accel_x"), a trigger of its own when
    // it has none, and its buffer; what it changed is put back when it
    // cannot go on. A buffer enabled already is another program's while one
    // has the node open (seen among the processes under `procRoot`, or the
    // node refusing a second reader), else it is disabled and taken.
    static Opened open(const std::string& folder, const std::string& node, const std::vector<std::string>& channels,
                       const std::string& procRoot, std::unique_ptr<IioBuffer>& buffer);
    // Disables the buffer and the channels it enabled.
    ~IioBuffer();
    IioBuffer(const IioBuffer&) = delete;
    IioBuffer& operator=(const IioBuffer&) = delete;

    // The channels' raw values (with their shift and sign applied) in the
    // device's latest scan since the last call, in the order they were
    // asked for: Sample; Nothing when no scan came; Gone, Busy.
    MotionRead latest(std::vector<double>& values);

private:
    struct Channel {
        int index = 0;
        bool isSigned = false;
        bool bigEndian = false;
        int bits = 0;
        int storageBytes = 0;
        int repeat = 1;
        int shift = 0;
        size_t offset = 0;  // in a scan
    };

    IioBuffer() = default;
    // The layout of a scan from the enabled channels; false when one cannot
    // be read.
    bool readLayout(const std::vector<std::string>& channels);
    double value(const Channel& channel, const unsigned char* scan) const;

    std::string _folder;
    std::vector<std::string> _enabledHere;  // channels this buffer enabled
    bool _bufferEnabled = false;
    std::string _triggerSet;
    int _fd = -1;
    std::vector<Channel> _asked;  // the channels asked for, in order
    size_t _scanBytes = 0;
    std::vector<unsigned char> _pending;  // a scan read in part
};

// Who has the device node `node` open: "NAME (process PID)", found among the
// processes' open files under `procRoot`; empty when none can be seen (the
// files of another user's processes are hidden).
std::string deviceNodeHolder(const std::string& node, const std::string& procRoot = "/proc");

}  // namespace ge
