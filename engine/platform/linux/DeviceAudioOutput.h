#pragma once
// The system output of a machine without a sound server: OpenAL's default
// output device (ALSA, OSS, or the null driver when ALSOFT_DRIVERS=null),
// fed by a thread of the output's own that renders the loopback mix into a
// streaming source at the pace the device plays it. When the device vanishes
// (OpenAL reports it disconnected: a USB card was pulled) the thread closes it
// and opens the default output again every half second until one is back.
// While the output sleeps the thread waits without a timeout.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/linux/SystemAudioOutput.h"

namespace ge {

class DeviceAudioOutput : public SystemAudioOutput {
public:
    // Null when no output device can be opened.
    static std::unique_ptr<SystemAudioOutput> open();
    // Stops the thread and closes both devices.
    ~DeviceAudioOutput() override;

private:
    DeviceAudioOutput() = default;
    // Opens the default device and a context on it (not made current).
    bool openOutput();
    // On the thread: the source and buffers, made in the output's context.
    bool prepareOutput();
    // On the thread, or before it starts: everything of the output device.
    void closeOutput();
    void run();
    // Renders into the processed buffers and keeps the source playing; false
    // once the device is disconnected. `quiet` tells whether the mix has
    // been quiet long enough to sleep.
    bool serviceOutput(bool& quiet);
    // Stops the source and takes its buffers back.
    void silenceOutput();
    void stopThread();
    static void stopAllAtExit();

    void wake() override;
    void backgroundChanged(bool background) override;
    void end() override;

    void* _output = nullptr;
    void* _outputContext = nullptr;
    unsigned int _source = 0;
    std::vector<unsigned int> _buffers;
    std::vector<unsigned int> _freeBuffers;
    std::vector<short> _scratch;

    std::mutex _mutex;
    std::condition_variable _wake;
    bool _quit = false;
    bool _quiet = false;
    bool _woken = false;
    bool _background = false;
    std::thread _thread;
};

}  // namespace ge
