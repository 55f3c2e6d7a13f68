/*
 * Keeps a video widget's source, listener and playing flag, and leaves the movie itself to a
 * UIVideoViewWrapperIos. Commands go down to the wrapper, and events come back through
 * onPlayEvent, which updates the flag before the listener runs. On each draw the widget checks
 * whether its place on the surface view may have changed and, if so, sends the wrapper a new
 * rectangle. A clone gives up its own wrapper for the model's, so both control one movie.
 */
#include "video/VideoPlayer.h"

#include "director/Director.h"
#include "platform/GLView.h"
#include "platform/device/GEEAGLView.h"
#include "ui/Autoreleased.h"
#include "video/UIVideoViewWrapperIos.h"

namespace ge::experimental::ui {

VideoPlayer* VideoPlayer::create() {
    auto* player = new VideoPlayer();
    return ge::ui::autoreleasedOrNull(player, player->init());
}

// The wrapper starts with one reference from new and _videoView adds a second; the release leaves
// _videoView as the only holder. The wrapper's pointer back to this player is not retained, so the
// two do not keep each other alive.
VideoPlayer::VideoPlayer() {
    auto* wrapper = new UIVideoViewWrapperIos(this);
    _videoView = wrapper;
    wrapper->release();
}

// The comparison matters for clones: a shared wrapper reports to the model, so the end of a clone
// must not cut the model off.
VideoPlayer::~VideoPlayer() {
    // A clone may keep the wrapper: it reports nothing more to this player.
    if (_videoView && _videoView->videoPlayer() == this) _videoView->forgetPlayer();
}

void VideoPlayer::setFileName(const std::string& videoPath) {
    _videoPath = videoPath;
    _videoSource = Source::FILENAME;
    _videoView->setURL(static_cast<int>(Source::FILENAME), _videoPath);
}

void VideoPlayer::setURL(const std::string& videoURL) {
    _videoPath = videoURL;
    _videoSource = Source::URL;
    _videoView->setURL(static_cast<int>(Source::URL), _videoPath);
}

// A non-empty _videoPath is the sign that a source has been set; the other playback calls and
// setVisible use the same test.
void VideoPlayer::play() {
    if (!_videoPath.empty()) _videoView->play();
}

void VideoPlayer::stop() {
    if (!_videoPath.empty()) _videoView->stop();
}

void VideoPlayer::seekTo(float sec) {
    if (!_videoPath.empty()) _videoView->seekTo(sec);
}

void VideoPlayer::pause() {
    if (!_videoPath.empty()) _videoView->pause();
}

void VideoPlayer::resume() {
    if (!_videoPath.empty()) _videoView->resume();
}

void VideoPlayer::setVisible(bool visible) {
    Node::setVisible(visible);
    if (!_videoPath.empty()) _videoView->setVisible(visible);
}

void VideoPlayer::setKeepAspectRatioEnabled(bool enable) {
    // No source is needed here, since the wrapper stores the choice for the next movie.
    if (enable == _keepAspectRatioEnabled) return;
    _keepAspectRatioEnabled = enable;
    _videoView->setKeepRatioEnabled(enable);
}

void VideoPlayer::setFullScreenEnabled(bool enabled) { _videoView->setFullScreenEnabled(enabled); }

bool VideoPlayer::isFullScreenEnabled() const { return _videoView->isFullScreenEnabled(); }

void VideoPlayer::addEventListener(const EventCallback& callback) { _eventCallback = callback; }

void VideoPlayer::onPlayEvent(EventType event) {
    // Every event but PLAYING clears the flag, so a completed video no longer counts as playing.
    _isPlaying = event == EventType::PLAYING;
    if (!_eventCallback) return;
    // The listener may remove this player, or replace itself: both stay
    // alive until it returns.
    RefPtr<VideoPlayer> keep(this);
    const EventCallback callback = _eventCallback;
    callback(this, event);
}

void VideoPlayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Widget::draw(renderer, transform, flags);
    Director* director = Director::getInstance();
    GLView* glView = director->getOpenGLView();
    if (!glView) return;
    const Size& frame = glView->getFrameSize();
    const float scaleX = glView->getScaleX(), scaleY = glView->getScaleY();
    const GEEAGLView* surface = glView->getEAGLView();
    const float c = surface ? surface->getContentScaleFactor() : 1.0f;
    const Placement placement{frame, scaleX, scaleY, c};
    // A default Placement is all zeros, so the first draw with a real frame size places the movie
    // even when the transform is not dirty.
    if (!(flags & FLAGS_TRANSFORM_DIRTY) && placement == _placedFor) return;
    _placedFor = placement;
    // From design points to the surface view's points, origin top left,
    // with the design area centred in the frame.
    const Size& win = director->getWinSize();
    const Vec2 lower = convertToWorldSpace(Vec2(0, 0));
    const Vec2 upper = convertToWorldSpace(Vec2(_contentSize.width, _contentSize.height));
    // With a 960 x 640 design area, a 1920 x 1280 frame, scales of 2 and a content scale of 2, a
    // left edge at x = 100 gives (960 + 2 * (100 - 480)) / 2 = 100. A top edge at y = 600 gives
    // (640 - 2 * (600 - 320)) / 2 = 40, because y grows downwards on the surface view. The casts
    // below cut off fractions.
    const float left = (frame.width / 2 + scaleX * (lower.x - win.width / 2)) / c;
    const float top = (frame.height / 2 - scaleY * (upper.y - win.height / 2)) / c;
    const float width = (upper.x - lower.x) * scaleX / c;
    const float height = (upper.y - lower.y) * scaleY / c;
    _videoView->setFrame(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                         static_cast<int>(height));
}

ge::ui::Widget* VideoPlayer::createCloneInstance() { return VideoPlayer::create(); }

// The shared wrapper goes on reporting to the player that made it, so the movie's events reach the
// model and not the clone. A new source set on either one replaces the movie for both.
void VideoPlayer::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<VideoPlayer*>(widget);
    if (!model) return;
    _isPlaying = model->_isPlaying;
    _fullScreenDirty = model->_fullScreenDirty;
    _fullScreenEnabled = model->_fullScreenEnabled;
    _keepAspectRatioEnabled = model->_keepAspectRatioEnabled;
    _videoPath = model->_videoPath;
    _videoSource = model->_videoSource;
    _videoPlayerIndex = model->_videoPlayerIndex;
    _eventCallback = model->_eventCallback;
    // The clone shares the model's movie; the wrapper this player made goes.
    _videoView = model->_videoView;
}

}  // namespace ge::experimental::ui
