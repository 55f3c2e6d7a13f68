#pragma once
// What the sound server does to one of the game's streams, read at normal
// priority over the monitor's connection, so that the streams' real-time
// thread neither hears the server's events nor asks it anything: whether
// the server mutes the stream, corks it itself, or has asked the game to
// cork it (a call begins). Together these hold the output back.
//
// The stream's thread tells the watch what it knows without a lock: the
// stream's index on the server, the cork it asked last and whether the
// server has done it, and the server's request to cork; an eventfd wakes the
// monitor's thread. The server's corked flag counts only from a reading
// asked once the game's own corks were done, and answered before the next:
// one asked meanwhile may see the game's own cork, or miss its uncork (the
// two connections' commands reach the server in no set order).
#include <pulse/pulseaudio.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

#include "platform/linux/sound/server/SoundServerConnection.h"

namespace ge {

class OwnStreamWatch : private SoundServerClient {
public:
    // `held` hears each change, on the monitor's thread (or on the calling
    // one, here).
    OwnStreamWatch(std::shared_ptr<SoundServerConnection> monitor, std::function<void(bool held)> held);
    // No call of `held` comes once this returns. Not with the streams'
    // connection locked.
    ~OwnStreamWatch();
    OwnStreamWatch(const OwnStreamWatch&) = delete;
    OwnStreamWatch& operator=(const OwnStreamWatch&) = delete;

    // The stream's thread, without a lock. The stream's index on the server
    // (PA_INVALID_INDEX while it has none).
    void streamIs(uint32_t index);
    // The cork the game asked for last, and whether the server has done
    // every cork asked (true for a new stream).
    void ownCork(bool corked, bool done);
    // The server asked the game to cork the stream, or no longer does.
    void corkRequested(bool requested);

private:
    // On the monitor's thread, with its lock held.
    void serverConnected(pa_context* context) override;
    void serverLost() override;
    void serverEvent(pa_subscription_event_type_t type, uint32_t index) override;
    // Reads the stream's state again, and tells `held` of a change.
    void refresh();
    void ask(pa_context* context, uint32_t index);
    void update();
    void wake();

    static void onWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* data);
    static void onInfo(pa_context* context, const pa_sink_input_info* info, int eol, void* data);

    std::shared_ptr<SoundServerConnection> _monitor;
    std::function<void(bool)> _held;
    int _wakeFd = -1;
    pa_io_event* _wakeEvent = nullptr;

    // Written by the stream's thread.
    std::atomic<uint32_t> _index{PA_INVALID_INDEX};
    std::atomic<bool> _corkRequested{false};
    std::atomic<bool> _ownCork{false};
    std::atomic<bool> _ownCorkDone{true};
    // Counts the changes of the two: a reading asked at another count, or
    // while a cork was not done, does not tell the server's own cork.
    std::atomic<unsigned> _corkChanges{0};

    // The monitor's thread's own: the stream read last, what the server does
    // to it, the readings asked (oldest first, as the answers come), and what
    // `held` heard last.
    struct Reading {
        unsigned corkChanges;
        bool corkDone;
    };
    uint32_t _readIndex = PA_INVALID_INDEX;
    bool _serverMuted = false;
    bool _serverCorked = false;
    std::deque<Reading> _readings;
    PendingOperations _operations;
    bool _told = false;
};

}  // namespace ge
