#pragma once
// A widget that plays a video over the GL view: a file found through the
// file service, or an http or https URL. Its only drawing work is to place
// the platform's movie view: whenever its transform changes, or the GL
// view's size or scales (a resized window), it works out its rectangle on
// the surface view and moves the movie view there. Playback
// events (PLAYING, PAUSED, STOPPED, COMPLETED) reach one listener on the
// main thread; the player is kept alive while the listener runs, so the
// listener may remove it.
#include <functional>
#include <string>

#include "base/RefPtr.h"
#include "ui/Widget.h"

namespace ge {
class UIVideoViewWrapperIos;
}

namespace ge::experimental::ui {

class VideoPlayer : public ge::ui::Widget {
public:
    enum class EventType { PLAYING = 0, PAUSED = 1, STOPPED = 2, COMPLETED = 3 };
    enum class Source { FILENAME = 0, URL = 1 };
    // The sender is the player.
    using EventCallback = std::function<void(Ref*, EventType)>;

    // A new autoreleased player, or null when init fails.
    static VideoPlayer* create();
    ~VideoPlayer() override;

    std::string getDescription() const override { return "VideoPlayer"; }

    // Node operations. Visibility reaches the movie view once a source is
    // set. Pause and resume reach the movie only (not the node's actions or
    // scheduled callbacks); resume plays a paused movie again.
    void setVisible(bool visible) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void resume() override;
    void pause() override;

    // The source: one stored string for both kinds; setting it makes a new
    // movie, which plays when asked.
    virtual void setFileName(const std::string& videoPath);
    virtual const std::string& getFileName() const { return _videoPath; }
    virtual void setURL(const std::string& videoURL);
    virtual const std::string& getURL() const { return _videoPath; }

    // Without a source these do nothing.
    virtual void play();
    virtual void stop();
    virtual void seekTo(float sec);
    virtual bool isPlaying() const { return _isPlaying; }

    virtual void setKeepAspectRatioEnabled(bool enable);
    virtual bool isKeepAspectRatioEnabled() const { return _keepAspectRatioEnabled; }
    virtual void setFullScreenEnabled(bool enabled);
    virtual bool isFullScreenEnabled() const;

    // Replaces the listener.
    virtual void addEventListener(const EventCallback& callback);
    // isPlaying follows the event; then the listener hears it.
    virtual void onPlayEvent(EventType event);

protected:
    VideoPlayer();

    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    bool _isPlaying = false;
    bool _fullScreenDirty = false;
    bool _fullScreenEnabled = false;
    bool _keepAspectRatioEnabled = false;
    std::string _videoPath;
    Source _videoSource = Source::FILENAME;
    int _videoPlayerIndex = -1;
    EventCallback _eventCallback;
    RefPtr<UIVideoViewWrapperIos> _videoView;

private:
    // What the movie view was last placed for: the GL view's frame size,
    // its scales and the surface's content scale.
    struct Placement {
        Size frame;
        float scaleX = 0, scaleY = 0, content = 0;
        bool operator==(const Placement& o) const {
            return frame.equals(o.frame) && scaleX == o.scaleX && scaleY == o.scaleY && content == o.content;
        }
    };
    Placement _placedFor;
};

}  // namespace ge::experimental::ui
