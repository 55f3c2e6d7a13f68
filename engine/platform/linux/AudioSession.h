#pragma once
// The application's audio session on Linux, over the desktop's sound server
// (SoundServerMonitor): other audio is another program's stream playing, the
// route is the default output with its active port (empty, which reads as
// muted, when there is none). The category is remembered and activation
// always succeeds: the game's streams are OpenAL's, whose properties the
// session cannot change.
//
// Interruptions come from the system: one begins when the sound server holds
// the game's streams back (corks or mutes them, as it does for a call) or
// when the output device of an open OpenAL device vanishes; it ends when
// both are over (the streams play again, the device is open again). The
// news comes on other threads and is handled on the main thread's run loop.
// Without a sound server the session answers "no other audio" and the open
// output device as the route, and says so in one log line.
//
// Main thread only, apart from the news.
#include <memory>
#include <string>
#include <vector>

namespace ge {

class AudioPlayer;
class SoundServerMonitor;

class AudioSessionDelegate {
public:
    virtual ~AudioSessionDelegate() = default;
    virtual void beginInterruption() = 0;
    virtual void endInterruption() = 0;
};

class AudioSession {
public:
    static const char* const CATEGORY_AMBIENT;
    static const char* const CATEGORY_SOLO_AMBIENT;
    static const char* const CATEGORY_PLAYBACK;
    static const char* const CATEGORY_PLAY_AND_RECORD;

    static AudioSession* getInstance();

    bool setCategory(const std::string& category);
    const std::string& category() const { return _category; }

    bool setActive(bool active);
    bool isActive() const { return _active; }

    bool isOtherAudioPlaying() const;
    // "sink" or "sink:port" of the sound server's default output; without a
    // server, the output device's name. Empty when there is none.
    std::string currentRoute() const;

    void setDelegate(AudioSessionDelegate* delegate) { _delegate = delegate; }
    AudioSessionDelegate* delegate() const { return _delegate; }

    // An interruption begins: the delegate is told, and every playing player
    // is paused and marked interrupted. When it ends the delegate is told,
    // then each interrupted player's own delegate. The system's interruptions
    // come through these.
    void beginInterruption();
    void endInterruption();
    // Whether the system interrupts the game's sound now.
    bool systemInterrupted() const { return _systemInterrupted; }

    // Players register themselves for the whole of their life.
    void addPlayer(AudioPlayer* player);
    void removePlayer(AudioPlayer* player);

private:
    AudioSession();
    ~AudioSession() = delete;
    // Begins or ends the system's interruption as the sound server and the
    // output devices now say.
    void followSystem();
    // News from another thread: the main thread follows the system next.
    static void postFollowSystem();

    std::string _category;
    bool _active = false;
    AudioSessionDelegate* _delegate = nullptr;
    std::vector<AudioPlayer*> _players;
    std::vector<AudioPlayer*> _interrupted;
    std::unique_ptr<SoundServerMonitor> _server;
    bool _serverLossLogged = false;
    bool _systemInterrupted = false;
};

}  // namespace ge
