#pragma once
// The first half of a change of screen, as a scene of its own: the leaving
// screen's snapshot, tearing (Signal), under 0.4 s of static fading in
// (BaseScene::playOutgoingStatic); at its end the coming screen is made and
// shown with its incoming static (BaseScene::presentScene).
//
// It takes the leaving screen's place at once, and holds that screen until
// its own first frame has been drawn (the snapshot is drawn from the leaving
// screen's nodes at that frame's render). On its next step the leaving screen
// goes, and with it what it drew: the screen pictures (common/
// ScreenPictures.h) let go of the sheets and pictures the coming screen does
// not share, then start decoding the coming screen's missing ones on worker
// threads; each later step adds those decoded, a slice of time at a time;
// the end of the static adds the rest (waiting for them), then makes the
// coming screen. Where that cannot be made, the player is led back, with one
// line of the log: to the leaving screen made again, else to the menu (the
// first of the ways back that can be made, its pictures loaded in place of
// the coming screen's). Every change asked of it is ignored.
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "scenes/BaseScene.h"

namespace ge {
class RenderTexture;
}

class ScreenChange : public BaseScene {
public:
    // What a step of the static adds at most, in seconds of the main thread.
    static constexpr double LOAD_SLICE = 0.006;

    // A screen a change may lead to: how it is made, the sheets and pictures
    // it draws from, its name in the log.
    struct Way {
        ScreenFactory make;
        std::vector<std::string> pictures;
        std::string name;
    };

    // The change from `leaving` (its snapshot may be null) to `coming`, or,
    // where that cannot be made, to the first of `back` that can be.
    static ScreenChange* create(BaseScene* leaving, ge::RenderTexture* snapshot, Way coming, std::vector<Way> back);

    void onEnter() override;
    void update(float dt) override;

private:
    ScreenChange() = default;
    bool initChange(BaseScene* leaving, ge::RenderTexture* snapshot);
    // Lets the leaving screen go and asks for the coming screen's pictures;
    // once.
    void leave();
    // The end of the static: the coming screen, its pictures loaded.
    void present();
    // The screen a way leads to, its pictures loaded (asked for first with
    // `show`); null when it cannot be made.
    static BaseScene* make(const Way& way, bool show);

    ge::RefPtr<BaseScene> _leaving;
    ge::RefPtr<ge::RenderTexture> _snapshot;
    Way _coming;
    std::vector<Way> _back;
    bool _left = false;
};
