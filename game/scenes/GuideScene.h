#pragma once
// The intro video, "introduce.mp4", across the width of the screen. It plays
// once the scene change has ended; every touch is taken meanwhile. When it
// has ended (or could not be played: the player then reports it ended), the
// first showing clears the player's "first_video" setting and goes to the
// menu, a later one (from the credits) back to the credits.
#include "scenes/BaseScene.h"
#include "video/VideoPlayer.h"

class GuideScene : public BaseScene {
public:
    static constexpr const char* VIDEO_FILE = "introduce.mp4";

    static GuideScene* create();

    bool init() override;
    // Takes every touch.
    void onEnter() override;
    // Starts the video.
    void onTransitionFinished() override;

    // Resumes the video while there is one (the game is back from the
    // background).
    void resumeVideo();
    void onVideoEvent(ge::Ref* sender, ge::experimental::ui::VideoPlayer::EventType event);

    // Null once the video has ended.
    ge::experimental::ui::VideoPlayer* getVideoPlayer() const { return _videoPlayer; }

protected:
    GuideScene() = default;

private:
    ge::experimental::ui::VideoPlayer* _videoPlayer = nullptr;  // child of the content layer
};
