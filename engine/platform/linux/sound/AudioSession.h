#pragma once
// The application's audio session on Linux, over the desktop's sound server
// (SoundServerMonitor): other audio is another program's stream that a
// person would hear, the route is the default output with its active port
// (empty, which reads as muted, when there is none). The category is
// remembered and activation always succeeds.
//
// Interruptions come from the system: one begins when the sound server holds
// the game's sound back (mutes or corks its stream, or asks the game to cork
// it, as it does for a call) or when the system output of an open device
// vanishes (the sound server went, an output was removed); it ends when both
// are over. The game stopping or reopening its own output begins none. The
// news comes on other threads and is handled on the main thread's run loop.
// Without a sound server the session answers "no other audio" and the open
// output device as the route, and says so in one log line; it follows a
// server that comes later. Nobody waits for the server: until its first
// answer the session answers the same ("no other audio", the open output
// device), and the delegate hears when the answer comes.
//
// The category chooses the media role of the game's sound on the server.
//
// The session may be made on any thread (the sound is opened on a thread of
// its own at the start); its state is guarded, and the interruptions, with
// the delegate's and the players' calls, run on the main thread.
//
// It follows the system from its first use until shutdown(), at the
// application's end, and again from the next use (a new application in the
// same process).
#include <memory>
#include <mutex>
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
    // The session knows now whether other audio plays: the sound server's
    // first answer since the session began following came, or the news that
    // no server answered (then again once one does).
    virtual void otherAudioLearned() {}
};

class AudioSession {
public:
    static const char* const CATEGORY_AMBIENT;
    static const char* const CATEGORY_SOLO_AMBIENT;
    static const char* const CATEGORY_PLAYBACK;
    static const char* const CATEGORY_PLAY_AND_RECORD;

    // The session, following the system (again, after a shutdown).
    static AudioSession* getInstance();
    // The session as it is, or null before the first getInstance(): it does
    // not begin to follow the system again (for what ends after the
    // application did).
    static AudioSession* getInstanceIfCreated();
    // At the application's end, before the main run loop goes: the session
    // stops following the sound server and the system outputs end (see
    // AudioDevice::endOutputs), so that no news is posted any more and the
    // connection's thread has ended. The next use starts them again.
    static void shutdown();

    // The media role a category's sound plays in, as the desktop's sound
    // server names roles: "phone" for play and record; for the others, whose
    // sound gives way to a call, "music", the role that the servers' stock
    // policies hold back while a "phone" stream plays.
    static const char* mediaRole(const std::string& category);

    bool setCategory(const std::string& category);
    std::string category() const;

    bool setActive(bool active);
    bool isActive() const;

    bool isOtherAudioPlaying() const;
    // What the session knows of other audio, from one look at the server.
    struct OtherAudio {
        // The server's first reading since following began came (and the
        // server is still connected).
        bool read = false;
        // Another program's audio is heard (only when read).
        bool playing = false;
        // There is a reading, or no server answered: nothing to wait for.
        bool answered = false;
    };
    OtherAudio otherAudio() const;
    // "sink" or "sink:port" of the sound server's default output; without a
    // server, the output device's name. Empty when there is none.
    std::string currentRoute() const;

    void setDelegate(AudioSessionDelegate* delegate);
    AudioSessionDelegate* delegate() const;

    // An interruption begins: the delegate is told, and every playing player
    // is paused and marked interrupted. When it ends the delegate is told,
    // then each interrupted player's own delegate. The system's interruptions
    // come through these.
    void beginInterruption();
    void endInterruption();
    // Whether the system interrupts the game's sound now.
    bool systemInterrupted() const;

    // Players register themselves for the whole of their life.
    void addPlayer(AudioPlayer* player);
    void removePlayer(AudioPlayer* player);

private:
    AudioSession() = default;
    ~AudioSession() = delete;
    // Follows the sound server and the outputs, unless it does already.
    // With the class lock held.
    void follow();
    // Begins or ends the system's interruption as the sound server and the
    // output devices now say.
    void followSystem();
    // News from another thread: the main thread follows the system next.
    static void postFollowSystem();

    bool hasPlayer(AudioPlayer* player) const;

    mutable std::mutex _mutex;
    std::string _category;
    bool _active = false;
    AudioSessionDelegate* _delegate = nullptr;
    std::vector<AudioPlayer*> _players;
    std::vector<AudioPlayer*> _interrupted;
    std::unique_ptr<SoundServerMonitor> _server;
    bool _systemInterrupted = false;
    bool _following = false;
    // The server's first answer since following began has come; the news
    // that no server answered has come before it.
    bool _otherAudioKnown = false;
    bool _absenceKnown = false;
};

}  // namespace ge
