#pragma once
// The application's audio session on Linux: the category is remembered,
// activation always succeeds, other audio is never reported, and the route is
// the open output device (empty, which reads as muted, when none is open).
// Interruptions only come from begin/endInterruption, which the session's
// delegate and the interrupted players hear. Main thread only.
#include <string>
#include <vector>

namespace ge {

class AudioPlayer;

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

    bool isOtherAudioPlaying() const { return false; }
    // The output device's name; empty when no device is open.
    std::string currentRoute() const;

    void setDelegate(AudioSessionDelegate* delegate) { _delegate = delegate; }
    AudioSessionDelegate* delegate() const { return _delegate; }

    // An interruption begins: the delegate is told, and every playing player
    // is paused and marked interrupted. When it ends the delegate is told,
    // then each interrupted player's own delegate.
    void beginInterruption();
    void endInterruption();

    // Players register themselves for the whole of their life.
    void addPlayer(AudioPlayer* player);
    void removePlayer(AudioPlayer* player);

private:
    AudioSession() = default;

    std::string _category;
    bool _active = false;
    AudioSessionDelegate* _delegate = nullptr;
    std::vector<AudioPlayer*> _players;
    std::vector<AudioPlayer*> _interrupted;
};

}  // namespace ge
