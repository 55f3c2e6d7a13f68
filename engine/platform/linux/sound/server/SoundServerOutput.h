#pragma once
// The game's sound as a playback stream of the desktop's sound server, over
// the process's connection (SoundServerConnection). The loopback mix is
// rendered on libpulse's thread each time the server asks for more, so the
// server's output sets the pace and nothing of ours runs while the stream is
// corked. The game's other threads never take libpulse's lock for it: what
// they ask (a sound started, the background, the media role) is posted to
// libpulse's thread.
//
// The stream names no output: it plays on the desktop's default output and
// moves with it when the default changes (headphones plugged in, another
// output chosen). It carries the media role of the session's category (a
// property of its own, updated when the category changes) beside the game's
// identity from the connection, so mixers show the game and role policies
// act on it.
//
// The stream keeps about 40 ms between the mix and the output. When the
// server runs out of it (an underrun: the game's thread came too late) the
// gap is counted and said in one line, and the stream keeps twice as much,
// up to 200 ms; each quiet spell of 20 s without one halves it again, down
// to 40 ms (see StreamBufferTarget). The gap of the stream's own start (new,
// uncorked, flushed, or the system resumed) is not counted.
//
// The stream is corked while the output sleeps (see SystemAudioOutput), and
// while the server asks for it (a call begins; PA_STREAM_EVENT_REQUEST_CORK).
// The output counts as held while the server asks it to cork, mutes it, or
// corks it itself (read over the monitor's connection: OwnStreamWatch); as
// lost while it has no stream (the output vanished and no other took it, or
// the server went), in which case a new stream is made every half second,
// and with the connection when the server is back.
//
// The stream lives on the streams' connection, whose thread is real-time
// once it plays: what happens there is logged through the hand-off
// (RealtimeHandOff.h), never by the thread itself.
//
// While no sound server has answered since the start, the mix plays through
// OpenAL's own output device (a DeviceFeed; the output counts as lost when
// there is none); the sound moves to the server once one answers. During the
// connection's first try (see SoundServerConnection::awaited) the output
// waits for its outcome with no device. When a server's socket appears (a
// server starting at login) OpenAL's device is closed before the connection
// tries it, so that the server can open the sound card; it is opened again
// only if that server does not answer within five seconds.
#include <memory>
#include <string>

#include "platform/linux/sound/openal/DeviceAudioOutput.h"
#include "platform/linux/sound/server/OwnStreamWatch.h"
#include "platform/linux/sound/server/SoundServerConnection.h"
#include "platform/linux/sound/server/StreamBufferTarget.h"
#include "platform/linux/sound/SystemAudioOutput.h"

namespace ge {

class SoundServerOutput : public SystemAudioOutput, private SoundServerClient {
public:
    // The output with its stream asked for on `connection` (it comes when
    // the server answers: nobody waits for it), or with OpenAL's own output
    // while there is no server; null when OpenAL cannot mix for it.
    // `monitor` (or null) tells what the server does to the stream.
    static std::unique_ptr<SystemAudioOutput> open(std::shared_ptr<SoundServerConnection> connection,
                                                   std::shared_ptr<SoundServerConnection> monitor);
    ~SoundServerOutput() override;

private:
    explicit SoundServerOutput(std::shared_ptr<SoundServerConnection> connection);

    // With the connection locked, from here on.
    void serverConnected(pa_context* context) override;
    void serverLost() override;
    void serverAbsent() override;
    void serverExpected() override;

    void createStream(pa_context* context);
    void dropStream();
    void streamReady();
    void streamFailed();
    void scheduleRetry();
    void cancelRetry();
    // OpenAL's own output, while no server has answered.
    void startFeed();
    void stopFeed();
    // Writes up to `bytes` of the mix.
    void fill(size_t bytes);
    // Corks or uncorks the stream as the output's state now asks.
    void updateCork();
    // A gap the server reported; the target length given to the stream;
    // the timer of the next quiet spell's end.
    void underrun();
    void applyTarget();
    void scheduleSettle();

    static void onStreamState(pa_stream* stream, void* data);
    static void onWrite(pa_stream* stream, size_t bytes, void* data);
    static void onUnderflow(pa_stream* stream, void* data);
    static void onEvent(pa_stream* stream, const char* name, pa_proplist* properties, void* data);
    static void onMoved(pa_stream* stream, void* data);
    static void onCorkDone(pa_stream* stream, int success, void* data);
    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* data);
    static void onSettle(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* data);

    // Any thread: posted to libpulse's.
    void wake() override;
    void backgroundChanged(bool background) override;
    void mediaRoleChanged(const std::string& role) override;
    void end() override;

    std::shared_ptr<SoundServerConnection> _connection;
    bool _ended = false;
    pa_stream* _stream = nullptr;
    bool _streamReady = false;
    pa_time_event* _retryTimer = nullptr;
    PendingOperations _operations;
    std::unique_ptr<DeviceFeed> _feed;
    bool _leftDevice = false;
    std::string _role;

    // What the stream keeps, from the server's underruns of it.
    StreamBufferTarget _target;
    pa_time_event* _settleTimer = nullptr;

    // The cork as last asked of the server, the corks not yet done, and why
    // the stream should be corked.
    bool _corked = false;
    int _corksInFlight = 0;
    bool _quiet = false;
    bool _background = false;
    bool _corkRequested = false;
    // What the server does to the stream, on the monitor's thread.
    std::unique_ptr<OwnStreamWatch> _watch;
};

}  // namespace ge
