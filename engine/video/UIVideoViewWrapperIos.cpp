/*
 * Drives one native movie player for a VideoPlayer and passes its notifications back as events.
 * Setting a source replaces the movie, puts its view into the overlay container and starts
 * observing it; playback calls act on that movie and do nothing before there is one. The rectangle
 * and the keep-ratio choice are remembered here, so they carry over to the next movie. State
 * changes and finishes arrive through the observer methods and go to the player until it is
 * forgotten.
 */
#include "video/UIVideoViewWrapperIos.h"

#include "director/Director.h"
#include "files/FileUtils.h"
#include "platform/GLView.h"
#include "platform/device/GEEAGLView.h"
#include "video/VideoPlayer.h"

namespace ge {

using experimental::ui::VideoPlayer;

UIVideoViewWrapperIos::~UIVideoViewWrapperIos() {
    tearDownMoviePlayer();
    _videoPlayer = nullptr;
}

// The observer is removed first, so the stop that follows is not reported to the player as an
// event. Without a movie this does nothing, so setURL can call it before the first source and the
// destructor can call it in any state.
void UIVideoViewWrapperIos::tearDownMoviePlayer() {
    if (!_moviePlayer) return;
    _moviePlayer->removeObserver(this);
    _moviePlayer->stop();
    _moviePlayer->view()->removeFromSuperview();
    _moviePlayer = nullptr;
}

std::string UIVideoViewWrapperIos::fullPathFromRelativePath(const std::string& path) {
    return FileUtils::getInstance()->fullPathForFilename(path);
}

void UIVideoViewWrapperIos::setURL(int kind, const std::string& path) {
    tearDownMoviePlayer();
    // The kind is VideoPlayer::Source cast to int, where URL is 1; the two must stay in step.
    if (kind == 1) {
        _moviePlayer = MoviePlayer::create(path, MovieSourceType::STREAMING);
    } else {
        _moviePlayer = MoviePlayer::create(fullPathFromRelativePath(path), MovieSourceType::FILE);
    }
    _moviePlayer->setAllowsAirPlay(false);
    _moviePlayer->setControlStyle(MovieControlStyle::NONE);
    _moviePlayer->setScalingMode(_keepRatioEnabled ? MovieScalingMode::ASPECT_FIT : MovieScalingMode::FILL);

    // Each link of this chain may be null, and the movie is still made. kContainerTag must equal
    // AppController::kOverlayContainerTag, which marks the view looked up here.
    GLView* glView = Director::getInstance()->getOpenGLView();
    PlatformView* surface = glView ? glView->getEAGLView() : nullptr;
    // Without the container the movie is shown nowhere.
    if (PlatformView* container = surface ? surface->viewWithTag(kContainerTag) : nullptr) {
        container->addSubview(_moviePlayer->view());
    }
    applyFrame();
    // Observing starts last, so the set-up above sends the player no events.
    _moviePlayer->addObserver(this);
}

// Needs a movie player: setURL has just made one, and the other callers check first.
void UIVideoViewWrapperIos::applyFrame() {
    _moviePlayer->view()->setFrame(Rect(static_cast<float>(_left), static_cast<float>(_top),
                                        static_cast<float>(_width), static_cast<float>(_height)));
}

// The rectangle is kept even without a movie, because setURL applies it to the next one.
// VideoPlayer sends it only when its placement changes, so it may not come again after a new
// source.
void UIVideoViewWrapperIos::setFrame(int left, int top, int width, int height) {
    _left = left;
    _top = top;
    _width = width;
    _height = height;
    if (_moviePlayer) applyFrame();
}

void UIVideoViewWrapperIos::setFullScreenEnabled(bool enabled) {
    if (_moviePlayer) _moviePlayer->setFullscreen(enabled, true);
}

bool UIVideoViewWrapperIos::isFullScreenEnabled() const { return _moviePlayer && _moviePlayer->isFullscreen(); }

void UIVideoViewWrapperIos::setKeepRatioEnabled(bool enabled) {
    _keepRatioEnabled = enabled;
    if (_moviePlayer) _moviePlayer->setScalingMode(enabled ? MovieScalingMode::ASPECT_FIT : MovieScalingMode::FILL);
}

void UIVideoViewWrapperIos::setVisible(bool visible) {
    if (_moviePlayer) _moviePlayer->view()->setHidden(!visible);
}

void UIVideoViewWrapperIos::play() {
    if (!_moviePlayer) return;
    applyFrame();
    _moviePlayer->play();
}

void UIVideoViewWrapperIos::pause() {
    if (_moviePlayer) _moviePlayer->pause();
}

void UIVideoViewWrapperIos::resume() {
    if (_moviePlayer && _moviePlayer->playbackState() == MoviePlaybackState::PAUSED) _moviePlayer->play();
}

void UIVideoViewWrapperIos::stop() {
    if (_moviePlayer) _moviePlayer->stop();
}

void UIVideoViewWrapperIos::seekTo(float seconds) {
    if (_moviePlayer) _moviePlayer->setCurrentPlaybackTime(seconds);
}

// A state with no matching event is dropped, which also leaves the player's isPlaying as it was.
void UIVideoViewWrapperIos::playStateChange(MoviePlaybackState state) {
    VideoPlayer::EventType event;
    switch (state) {
        case MoviePlaybackState::STOPPED:
            event = VideoPlayer::EventType::STOPPED;
            break;
        case MoviePlaybackState::PLAYING:
            event = VideoPlayer::EventType::PLAYING;
            break;
        case MoviePlaybackState::PAUSED:
            event = VideoPlayer::EventType::PAUSED;
            break;
        default:
            return;
    }
    // The listener may let the player, and with it this wrapper, go.
    RefPtr<UIVideoViewWrapperIos> keep(this);
    if (_videoPlayer) _videoPlayer->onPlayEvent(event);
}

void UIVideoViewWrapperIos::videoFinished() {
    // Held for the same reason as in playStateChange: the listener called below may drop the last
    // reference.
    RefPtr<UIVideoViewWrapperIos> keep(this);
    // A finish while stopped (a stop came first) completes nothing.
    if (_videoPlayer && _moviePlayer && _moviePlayer->playbackState() != MoviePlaybackState::STOPPED) {
        _videoPlayer->onPlayEvent(VideoPlayer::EventType::COMPLETED);
    }
}

void UIVideoViewWrapperIos::moviePlaybackStateDidChange(MoviePlayer*, MoviePlaybackState state) {
    playStateChange(state);
}

// The finish reason is not passed on; videoFinished decides from the playback state alone.
void UIVideoViewWrapperIos::moviePlaybackDidFinish(MoviePlayer*, MovieFinishReason) { videoFinished(); }

}  // namespace ge
