#pragma once
// The platform side of the video player: it owns the platform's movie
// player, puts the movie's view into the container view that the application
// shell places inside the GL surface's view (the subview with tag 1000), and
// turns the movie player's notifications into the video player's events. It
// is shared by a video player and its clones; it reports to the player that
// made it, until that player is destroyed.
#include <string>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "platform/linux/movie/MoviePlayer.h"

namespace ge {

namespace experimental::ui {
class VideoPlayer;
}

class UIVideoViewWrapperIos : public Ref, public MoviePlayerObserver {
public:
    // The tag of the container view.
    static constexpr int kContainerTag = 1000;

    // A wrapper with no movie player, keep-ratio off, serving `player`; the
    // caller holds its one reference.
    explicit UIVideoViewWrapperIos(experimental::ui::VideoPlayer* player) : _videoPlayer(player) {}
    ~UIVideoViewWrapperIos() override;

    // A new movie player for the source (kind 1: a URL as it is; any other
    // kind: a file name resolved by the file service), replacing the old one;
    // its view goes into the container at the last rectangle. It does not
    // start playing.
    void setURL(int kind, const std::string& path);
    // The view rectangle in points of the surface view, origin top left.
    void setFrame(int left, int top, int width, int height);
    void setFullScreenEnabled(bool enabled);
    bool isFullScreenEnabled() const;
    // Aspect fit when on, fill (stretch to the frame) when off.
    void setKeepRatioEnabled(bool enabled);
    void setVisible(bool visible);
    void play();
    void pause();
    // Plays again only when the movie is paused.
    void resume();
    void stop();
    void seekTo(float seconds);

    static std::string fullPathFromRelativePath(const std::string& path);

    // The movie player's two notifications.
    void playStateChange(MoviePlaybackState state);
    void videoFinished();

    MoviePlayer* moviePlayer() const { return _moviePlayer.get(); }
    experimental::ui::VideoPlayer* videoPlayer() const { return _videoPlayer; }
    // The player is going: no further events are reported.
    void forgetPlayer() { _videoPlayer = nullptr; }

    void moviePlaybackStateDidChange(MoviePlayer* player, MoviePlaybackState state) override;
    void moviePlaybackDidFinish(MoviePlayer* player, MovieFinishReason reason) override;

private:
    void applyFrame();
    void tearDownMoviePlayer();

    int _left = 0;
    int _top = 0;
    int _width = 0;
    int _height = 0;
    bool _keepRatioEnabled = false;
    experimental::ui::VideoPlayer* _videoPlayer;  // not retained
    RefPtr<MoviePlayer> _moviePlayer;
};

}  // namespace ge
