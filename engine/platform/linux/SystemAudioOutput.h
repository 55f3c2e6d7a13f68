#pragma once
// The system's sound output behind a loopback device. The engine mixes on the
// loopback device (its contexts, buffers and sources live there); a thread of
// the output's own renders that mix into a streaming source on the system's
// default output device, at the pace the device plays it. When the device
// vanishes (OpenAL reports it disconnected: the sound server lost its sink, a
// USB card was pulled) the thread closes it and opens the default output
// again every half second until one is back. The engine's objects live on
// untouched meanwhile, and the mix waits, so music keeps its place.
//
// Every output that exists is known process-wide: the listener hears (on the
// output's thread, or on the thread that closes an output) whenever one is
// lost, comes back or goes.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ge {

class SystemAudioOutput {
public:
    // Whether OpenAL can serve such outputs (loopback devices and
    // thread-local contexts).
    static bool available();
    // The default output with the loopback device over it, its thread
    // started; null when no output device can be opened.
    static std::unique_ptr<SystemAudioOutput> open();
    // Stops the thread and closes both devices.
    ~SystemAudioOutput();
    SystemAudioOutput(const SystemAudioOutput&) = delete;
    SystemAudioOutput& operator=(const SystemAudioOutput&) = delete;

    void* loopbackDevice() const { return _loopback; }
    // Contexts on the loopback device are made and destroyed here: never
    // while the thread mixes (and before the first one it sends silence).
    void* createContext();
    void destroyContext(void* context);
    bool connected() const;
    // The name of the output device now open (or open last).
    std::string outputName() const;

    // True when no output that exists is disconnected.
    static bool allConnected();
    // Empty for none.
    static void setListener(std::function<void()> listener);

private:
    SystemAudioOutput() = default;
    // Opens the default device and a context on it (not made current).
    bool openOutput();
    // On the thread: the source and buffers, made in the output's context.
    bool prepareOutput();
    // On the thread, or before it starts: everything of the output device.
    void closeOutput();
    void run();
    // Renders into the processed buffers and keeps the source playing; false
    // once the device is disconnected.
    bool serviceOutput();
    void setConnected(bool connected);
    void stopThread();
    static void stopAllAtExit();

    void* _loopback = nullptr;
    void* _output = nullptr;
    void* _outputContext = nullptr;
    unsigned int _source = 0;
    std::vector<unsigned int> _buffers;
    std::vector<unsigned int> _freeBuffers;
    std::vector<short> _scratch;

    // Held while mixing and while contexts come and go.
    std::mutex _mixMutex;
    int _contexts = 0;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _quit = false;
    bool _connected = true;
    std::string _name;
    std::thread _thread;
};

}  // namespace ge
