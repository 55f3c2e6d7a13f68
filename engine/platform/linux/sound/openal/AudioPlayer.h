#pragma once
// A music player that streams one compressed or PCM file (anything libsndfile
// decodes) through one OpenAL source of the context that was current when it
// was made. Like a system audio player it keeps to that context whatever is
// current later (the audio manager drops the current context during an
// interruption, and a pause then must still reach the source). Its own thread
// keeps two seconds decoded ahead in queued buffers, so neither a slow frame
// nor a late turn of the thread starves the music; starting or jumping
// decodes the first half second at once. Control calls come from the main
// thread; "finished" reaches the delegate on the main thread through the
// director's scheduler. The thread is stopped and joined when the player goes.
#include <AL/al.h>

#include <sndfile.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ge {

class AudioPlayer;
class Scheduler;

class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    // Playback reached the end of the last loop by itself.
    virtual void audioPlayerDidFinishPlaying(AudioPlayer* player, bool successfully) = 0;
    virtual void audioPlayerBeginInterruption(AudioPlayer*) {}
    virtual void audioPlayerEndInterruption(AudioPlayer*) {}
};

class AudioPlayer {
public:
    // A player for the file at `path`; null, with the reason in `error`, when
    // the file cannot be decoded or has more than 2 channels, or when no
    // OpenAL context is current.
    static std::unique_ptr<AudioPlayer> create(const std::string& path, std::string* error = nullptr);
    ~AudioPlayer();

    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Decodes the first buffers ahead of play.
    bool prepareToPlay();
    // Plays from the current time; true when playing.
    bool play();
    void pause();
    // Stops playing and gives up the queued buffers; the current time stays.
    void stop();
    bool isPlaying() const;

    // Seconds from the start of the file.
    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const;

    float volume() const;
    void setVolume(float volume);

    // Extra passes after the first; -1 loops until stopped.
    long numberOfLoops() const;
    void setNumberOfLoops(long loops);

    void setDelegate(AudioPlayerDelegate* delegate) { _delegate = delegate; }
    AudioPlayerDelegate* delegate() const { return _delegate; }

private:
    friend struct AudioPlayerTestAccess;

    enum class State { STOPPED, PLAYING, PAUSED };
    struct Queued {
        ALuint buffer;
        sf_count_t startFrame;
        sf_count_t frames;
    };

    AudioPlayer() = default;
    bool open(const std::string& path, std::string* error);

    void run();
    // With the lock held: takes back played buffers, decodes into the free
    // ones until `buffers` are queued, keeps the source going and notices
    // the end.
    void service(size_t buffers);
    void fillQueue(size_t buffers);
    bool fillBuffer(ALuint buffer);
    void flushQueue();
    void seekTo(sf_count_t frame);
    sf_count_t positionFrames() const;
    void postFinished();

    void* _context = nullptr;  // the OpenAL context of the source
    SNDFILE* _file = nullptr;
    SF_INFO _info{};
    ALenum _format = 0;
    ALuint _source = 0;
    std::vector<ALuint> _buffers;
    std::vector<ALuint> _freeBuffers;
    std::deque<Queued> _queue;
    std::vector<short> _scratch;
    sf_count_t _framesPerBuffer = 0;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::thread _thread;
    bool _quit = false;

    State _state = State::STOPPED;
    sf_count_t _decodeFrame = 0;  // next frame the decoder gives
    bool _endOfData = false;      // the last pass is fully queued
    long _numberOfLoops = 0;
    long _loopsDone = 0;
    float _volume = 1.0f;

    AudioPlayerDelegate* _delegate = nullptr;
    Scheduler* _scheduler = nullptr;
    // Alive while the player is; posted calls check it on the main thread.
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
};

}  // namespace ge
