#pragma once
// The view of a movie player: it shows the player's current picture in its
// frame (or over the whole surface in full screen), scaled by the player's
// scaling mode, and nothing where the picture does not reach. The picture is
// uploaded into a texture of the view's own when the surface draws the view
// and the player has a new one; once the player is gone, nothing is drawn or
// uploaded.
#include <cstdint>

#include "base/RefPtr.h"
#include "platform/linux/window/PlatformView.h"

namespace ge {

class MoviePlayer;
class Texture2D;

class MovieView : public PlatformView {
public:
    // Autoreleased; the player is not retained.
    static MovieView* create(MoviePlayer* player);
    ~MovieView() override;

    void drawInSurface(const Rect& box, int width, int height) override;
    bool drawsInSurface() const override { return true; }
    bool changesEachFrame() const override { return true; }
    // The whole surface while the player is full screen.
    Rect surfaceBox(const Rect& box, int width, int height) const override;
    // The player's destructor calls it.
    void playerGone() { _player = nullptr; }
    // Pictures uploaded so far.
    int uploads() const { return _uploads; }

private:
    explicit MovieView(MoviePlayer* player);
    // Uploads the player's picture when it is new; false without one.
    bool upload();

    MoviePlayer* _player;
    RefPtr<Texture2D> _texture;
    uint64_t _uploaded = 0;  // the player's picture serial in the texture
    int _uploads = 0;
};

}  // namespace ge
