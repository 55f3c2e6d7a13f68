#pragma once
// The arena's notice of stars won: a framed card with a star, two lines of
// text around the number of stars and an OK button. It pops in over a panel
// mask of the running screen and, when closed, shrinks away and runs the
// callback the arena gave it (which shows the player's name card).
//
// The mask: show pushes one (below every panel when it is the screen's
// first). close pops it only when other masks lie below; the screen's only
// mask is left in place for the callback's panel (leftMask() says so while
// the callback runs). dismiss takes the notice away at once, without the
// callback, with the mask it still holds.
#include <functional>

#include "ui/Scale9Sprite.h"
#include "ui/Widget.h"

class NoticeWinBanner : public ge::ui::Scale9Sprite {
public:
    // The OK button's tag, unlike the arena's and the television's buttons'.
    static constexpr int OK_TAG = 10;

    using Callback = std::function<void()>;

    // Null when the frame's sprite frame is missing. Starts at scale 0.
    static NoticeWinBanner* create(int stars, Callback closeCallback);
    ~NoticeWinBanner() override;

    // Pushes the mask and pops the notice in ("banner.mp3").
    void show();
    // Shrinks it away, then the callback, then it removes itself. Once only.
    void close();
    // Removes it at once: no callback; pops the mask it still holds.
    void dismiss();
    // BEGAN clicks; ENDED closes.
    void onOkButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type);

    // The notice closed without popping its mask, which now lies under the
    // panel its callback shows.
    bool leftMask() const { return _closing && _holdsMask; }
    bool isClosing() const { return _closing; }

private:
    NoticeWinBanner() = default;
    bool initWithStars(int stars, Callback closeCallback);

    Callback _closeCallback;
    bool _holdsMask = false;
    bool _closing = false;
};
