#pragma once
// The movie player of this platform, in place of the phone's: it plays a
// movie file or an http(s) stream in a view of its own, which shows the
// picture over the game wherever it is placed in the GL surface's view tree.
//
// Time is the engine's clock (ge::Clock): while playing, the picture shown
// is the one due at the clock's current time, brought up to date once a
// frame by the director's scheduler. The decoding runs ahead on a thread of
// its own (MovieDecoder); when the picture due is not decoded yet and the
// clock has not moved since it was asked for (a manual clock, as in tests:
// no time passes while waiting), the main thread waits for it, so what is
// shown at a given clock time never depends on the machine's speed. With
// the system clock it waits a moment at most and shows the latest picture
// decoded.
// The sound plays through OpenAL (MovieAudioOutput), on a stream of its own
// that nobody waits for: the picture plays from the start, and the sound
// joins it in step when the stream comes.
//
// Observers hear of state changes and of the end of playback on the main
// thread, in the scheduler update after the change, in order; the player is
// kept alive while they run. Entering the background pauses a playing movie.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace ge {

class MovieAudioOutput;
class MovieDecoder;
class MoviePlayer;
class MovieView;
class PlatformView;
class Scheduler;
struct MoviePicture;

enum class MoviePlaybackState { STOPPED, PLAYING, PAUSED, INTERRUPTED, SEEKING_FORWARD, SEEKING_BACKWARD };
enum class MovieSourceType { FILE, STREAMING };
// Aspect fit: the whole picture, centred, its aspect kept; fill: stretched
// to the view.
enum class MovieScalingMode { ASPECT_FIT, FILL };
enum class MovieControlStyle { DEFAULT, NONE };
enum class MovieFinishReason { PLAYBACK_ENDED, PLAYBACK_ERROR };

class MoviePlayerObserver {
public:
    virtual ~MoviePlayerObserver() = default;
    // The state the player changed to.
    virtual void moviePlaybackStateDidChange(MoviePlayer* player, MoviePlaybackState state) = 0;
    // Playback ended by itself (the end of the movie, or a movie that cannot
    // be played). The player's state still reads as it was; it is stopped
    // right after the observers were told, unless one of them stopped it.
    virtual void moviePlaybackDidFinish(MoviePlayer* player, MovieFinishReason reason) = 0;
};

class MoviePlayer : public Ref {
public:
    // A player of `content`, autoreleased: a local file path (FILE) or an
    // http or https URL (STREAMING; any other URL fails when played). The
    // movie is opened and decoded ahead at once; it plays when asked.
    static MoviePlayer* create(const std::string& content, MovieSourceType type);
    ~MoviePlayer() override;

    const std::string& contentURL() const { return _content; }
    MovieSourceType movieSourceType() const { return _sourceType; }

    // Plays from the current time; after the end or a stop, from the start.
    // A movie that cannot be played reports its end, and no PLAYING.
    void play();
    // Keeps the current time.
    void pause();
    // Stops and goes back to the start.
    void stop();
    MoviePlaybackState playbackState() const { return _state; }

    // Seconds from the start.
    double currentPlaybackTime() const;
    void setCurrentPlaybackTime(double seconds);
    // Seconds; 0 until known.
    double duration() const;

    // Full screen: the view covers the whole surface it is drawn on.
    bool isFullscreen() const { return _fullscreen; }
    void setFullscreen(bool fullscreen, bool animated);
    MovieScalingMode scalingMode() const { return _scalingMode; }
    void setScalingMode(MovieScalingMode mode) { _scalingMode = mode; }
    // There are no on-screen controls and no other screens here: both are
    // kept for the asking only.
    MovieControlStyle controlStyle() const { return _controlStyle; }
    void setControlStyle(MovieControlStyle style) { _controlStyle = style; }
    bool allowsAirPlay() const { return _allowsAirPlay; }
    void setAllowsAirPlay(bool allows) { _allowsAirPlay = allows; }

    // The view that shows the movie.
    PlatformView* view() const;

    // Observers are not retained; each removes itself before it goes.
    void addObserver(MoviePlayerObserver* observer);
    void removeObserver(MoviePlayerObserver* observer);

    // The picture shown now (null before the first) and a number that
    // changes with every new picture.
    const MoviePicture* currentPicture() const { return _picture.get(); }
    uint64_t pictureSerial() const { return _pictureSerial; }
    // Pictures shown; those among them shown only after their time was
    // over (the decoder was late); and pictures decoded but passed over
    // because a later one was already due.
    int picturesShown() const { return _picturesShown; }
    int picturesLate() const { return _picturesLate; }
    int picturesDropped() const { return _picturesDropped; }

    // Brings the picture up to the clock and notices the end; called by the
    // director's scheduler every frame.
    void update();

private:
    MoviePlayer(const std::string& content, MovieSourceType type);

    bool failed() const;
    std::string failureText() const;
    int64_t position() const;
    // Starts the clock once the movie is ready (or reports its failure).
    void tryStart();
    // Takes the picture due at `now` (microseconds into the movie).
    void showPictureDue(int64_t now);
    void reportEnd(MovieFinishReason reason);
    void afterFinish();
    void seekDecoder(int64_t time);
    // Waits for `ready` while the engine's clock stands still.
    template <class Ready>
    bool awaitDecoder(Ready ready);
    // Runs `deliver` in the scheduler's next round of queued functions,
    // with the player kept alive, unless the player is gone by then.
    void post(std::function<void(MoviePlayer*)> deliver);
    void postStateChange(MoviePlaybackState state);
    void notifyObservers(const std::function<void(MoviePlayerObserver*)>& call);

    std::string _content;
    MovieSourceType _sourceType;
    std::string _refusal;  // why the content is not even tried
    std::shared_ptr<MovieAudioOutput> _audio;
    std::unique_ptr<MovieDecoder> _decoder;
    RefPtr<MovieView> _view;
    Scheduler* _scheduler = nullptr;  // retained
    std::vector<MoviePlayerObserver*> _observers;
    // Alive while the player is; queued deliveries check it.
    std::shared_ptr<char> _alive = std::make_shared<char>(0);

    MoviePlaybackState _state = MoviePlaybackState::STOPPED;
    bool _startPending = false;  // play was asked; the clock starts once ready
    bool _running = false;       // the clock runs
    int64_t _base = 0;           // position (microseconds) when the clock started or stopped
    int64_t _startedAt = 0;      // engine clock (microseconds) when it started
    bool _atEnd = false;         // played to the end: the next play starts over
    bool _endReported = false;   // once per playback
    bool _loggedStall = false;

    std::unique_ptr<MoviePicture> _picture;
    uint64_t _pictureSerial = 0;
    int _picturesShown = 0;
    int _picturesLate = 0;
    int _picturesDropped = 0;

    bool _fullscreen = false;
    MovieScalingMode _scalingMode = MovieScalingMode::ASPECT_FIT;
    MovieControlStyle _controlStyle = MovieControlStyle::DEFAULT;
    bool _allowsAirPlay = true;
};

}  // namespace ge
