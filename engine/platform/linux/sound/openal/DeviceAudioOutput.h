#pragma once
// OpenAL's default output device (ALSA, OSS, or the null driver when
// ALSOFT_DRIVERS=null) as the system output, for a machine without a sound
// server.
//
// DeviceFeed plays a mix on that device: a thread of its own renders it into
// a streaming source, and the device sets the pace: the thread sleeps until
// OpenAL says that a buffer has been played (the source events), and without
// a timeout while the mix is quiet or the application is in the background.
// When the device vanishes (OpenAL reports it disconnected: a USB card was
// pulled) the thread closes it and opens the default output again, after a
// pause that grows from half a second to five, until one is back.
//
// DeviceAudioOutput is the system output made of one, where libpulse cannot
// run; SoundServerOutput uses one while no sound server has answered.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/sound/SystemAudioOutput.h"

namespace ge {

class DeviceFeed {
public:
    // Renders `frames` frames of 16-bit interleaved stereo; false once the
    // mix has been quiet long enough to sleep.
    using Mix = std::function<bool(short* out, int frames)>;
    // The device was lost (false) or is back (true), with its name; on the
    // feed's thread.
    using Status = std::function<void(bool connected, const std::string& name)>;

    // The name of the feed's thread (in /proc/<pid>/task/<tid>/comm).
    static const char* const kThreadName;

    // The default device opened and its thread running; null when no device
    // can be opened.
    static std::unique_ptr<DeviceFeed> open(Mix mix, Status status, bool background);
    // Stops the thread and closes the device.
    ~DeviceFeed();
    DeviceFeed(const DeviceFeed&) = delete;
    DeviceFeed& operator=(const DeviceFeed&) = delete;

    // The device's name.
    const std::string& name() const { return _name; }
    // Something started: the mix plays again. Any thread.
    void wake();
    void setBackground(bool background);

private:
    DeviceFeed(Mix mix, Status status) : _mix(std::move(mix)), _status(std::move(status)) {}
    // Opens the default device and a context on it (not made current).
    bool openOutput();
    // On the thread: the source and buffers, made in the output's context,
    // and the events that tell of played buffers.
    bool prepareOutput();
    // On the thread, or before it starts: everything of the output device.
    void closeOutput();
    void run();
    // Renders into the played buffers and keeps the source playing; false
    // once the device is disconnected. `quiet` tells whether the mix has
    // been quiet long enough to sleep.
    bool serviceOutput(bool& quiet);
    // Stops the source and takes its buffers back.
    void silenceOutput();
    // OpenAL's event thread: a buffer was played, or the source stopped.
    void played();

    Mix _mix;
    Status _status;
    std::string _name;
    void* _output = nullptr;
    void* _outputContext = nullptr;
    unsigned int _source = 0;
    std::vector<unsigned int> _buffers;
    std::vector<unsigned int> _freeBuffers;
    std::vector<short> _scratch;
    // OpenAL tells of played buffers (else the thread looks once a buffer's
    // time).
    bool _events = false;

    std::mutex _mutex;
    std::condition_variable _wake;
    bool _quit = false;
    bool _quiet = false;
    bool _woken = false;
    bool _played = false;
    bool _background = false;
    std::thread _thread;
};

class DeviceAudioOutput : public SystemAudioOutput {
public:
    // Null when no output device can be opened.
    static std::unique_ptr<SystemAudioOutput> open();
    ~DeviceAudioOutput() override;

private:
    DeviceAudioOutput() = default;

    void wake() override;
    void backgroundChanged(bool background) override;
    void end() override;

    std::mutex _feedMutex;
    std::unique_ptr<DeviceFeed> _feed;
};

}  // namespace ge
