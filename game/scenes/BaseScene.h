#pragma once
// The base of every screen of the game. A screen has three layers: the
// content (z 1), the panels with their backdrops (z 2) and on top the layer of
// the scene change's picture and snow (tag 100). While a social or server
// login runs the screen is busy and a touch blocker in front of every other
// listener swallows each touch. Panels open over masks: blurred, darkened
// copies of the screen (GaussianBlurMask), kept on a stack; while the newest
// finished mask covers the screen the content layer is hidden.
//
// Screens change only through the go-to operations, which play the
// television transition: 0.4 s of static over a tearing snapshot of the old
// screen with "TV_0.mp3", the new screen, 0.8 s of static fading off it, then
// the new screen's onTransitionFinished. The static over the snapshot is a
// scene of its own (ScreenChange), which takes the old screen's place at
// once: the old screen's sheets go before the new screen's are decoded, and
// the new screen is made at the end of that static, with its sheets loaded.
// A change asked for while one runs (on either screen) is ignored.
//
// The target screens and the two panels the show operations open are
// registered by their classes (setScreen, setPanel), so this base does not
// depend on them; an operation whose target is not registered logs and does
// nothing. A screen's registration names the sheets and pictures it draws
// from (its class's pictures(), common/ScreenPictures.h).
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/ListenerList.h"
#include "scene/Scene.h"

namespace ge {
class Event;
class Layer;
class RenderTexture;
class Touch;
}  // namespace ge

class BaseBanner;
class GaussianBlurMask;

// The screens the go-to operations reach.
enum class GameScreen { MENU, ARENA, GAME, CREDIT, GUIDE, GUIDE_GAME };
// The panels any screen can show.
enum class GamePanel { SETTINGS, CUTIES };

class BaseScene : public ge::Scene {
public:
    static constexpr int TOP_LAYER_TAG = 100;
    static constexpr const char* TRANSITION_SOUND = "TV_0.mp3";

    using ScreenFactory = std::function<BaseScene*()>;
    using ScreenTest = std::function<bool(const BaseScene*)>;
    // The sheets and pictures a screen draws from, asked for at each change
    // to it.
    using ScreenPictureList = std::function<std::vector<std::string>()>;
    using PanelFactory = std::function<BaseBanner*()>;

    // A plain screen (the base of the others; tests use it alone).
    static BaseScene* create();
    // The sheets and pictures a plain screen draws from: none of its own
    // (the static's sheet is the game's, held for the whole run).
    static const std::vector<std::string>& pictures();
    ~BaseScene() override;

    bool init() override;
    // Adds the touch blocker and the two login listeners.
    void onEnter() override;
    // Removes every listener of the list (subclasses' too).
    void onExit() override;

    // Called when the incoming static has ended.
    virtual void onTransitionFinished() {}
    // The touch blocker's began callback: claims (and swallows) the touch
    // while busy.
    virtual bool onTouchBegan(ge::Touch* touch, ge::Event* event);

    void setBusy(bool busy) { _busy = busy; }
    bool isBusy() const { return _busy; }

    // True from a push (before its picture exists) until the last pop.
    bool hasBanner() const { return !_bannerMasks.empty(); }
    int getBannerCount() const { return static_cast<int>(_bannerMasks.size()); }
    // Queues the blur of what the screen shows now (content and banner
    // layers) into a new mask on the banner layer at zOrder, named
    // "banner_mask_<count before the push>".
    void pushBannerMask(int zOrder);
    // Removes the newest mask and shows the content layer again; a mask whose
    // picture was not read yet never reads it. Nothing on an empty stack.
    void popBannerMask();
    // A mask's picture is up: the content layer is hidden.
    void onBannerMaskReady();
    // The masks, oldest first.
    const std::deque<GaussianBlurMask*>& getBannerMasks() const { return _bannerMasks; }

    // The registered panel, added to the banner layer and shown.
    void showSettingBanner();
    void showCutiesBanner();

    void goArena();
    void goMenu();
    void goGame();
    void goCredit();
    void goGuide();
    void goGuideGame();
    // A game screen (the tutorial game too) goes to the arena; the arena and
    // the credits to the menu; other screens stay.
    void goBack();

    // The director shows next (retained by the caller, released here); its
    // incoming static starts.
    void presentScene(BaseScene* next);
    void playIncomingStatic();
    // True from a go-to operation on (the screen is replaced at once), and on
    // a new screen until its incoming static has ended.
    bool isChangingScene() const { return _changingScene; }

    ge::Layer* getContentLayer() const { return _contentLayer; }
    ge::Layer* getBannerLayer() const { return _bannerLayer; }
    ge::Layer* getTopLayer() const { return _topLayer; }

    // Registration of the screens and panels (the game does it once at
    // start-up). isA tells whether a screen is of that kind (subclasses
    // included).
    static void setScreen(GameScreen screen, ScreenFactory create, ScreenTest isA, ScreenPictureList pictures);
    static void setScreen(GameScreen screen, ScreenFactory create, ScreenTest isA,
                          std::vector<std::string> pictures = {});
    template <class T>
    static void setScreen(GameScreen screen) {
        setScreen(
            screen, [] { return static_cast<BaseScene*>(T::create()); },
            [](const BaseScene* scene) { return dynamic_cast<const T*>(scene) != nullptr; },
            ScreenPictureList([] { return std::vector<std::string>(T::pictures()); }));
    }
    static void setPanel(GamePanel panel, PanelFactory create);
    // Forgets every registration.
    static void clearRegistrations();

    // The busy flag after a social login event with the given state, and
    // after a server login event with the given request state.
    static bool busyAfterSocialEvent(bool busy, int socialState);
    static bool busyAfterServerLoginEvent(bool busy, int loginState);

protected:
    BaseScene();

    // The outgoing static on the top layer: "TV_0.mp3", snow fading in for
    // 0.4 s, then `ended` (without the snow's frames, on the next step of the
    // actions). It runs from the call on, whether the scene runs yet or not.
    void playOutgoingStatic(const std::function<void()>& ended);

    ge::Layer* _contentLayer = nullptr;
    ge::Layer* _topLayer = nullptr;
    ge::Layer* _bannerLayer = nullptr;
    // Every listener this screen (or a subclass) added; removed on exit.
    ListenerList _listeners;
    bool _busy = false;
    std::deque<GaussianBlurMask*> _bannerMasks;
    bool _changingScene = false;

private:
    void goTo(GameScreen screen);
    void showPanel(GamePanel panel);
    void onSocialEvent();
    void onServerLoginEvent();

    // What the content and banner layers show now, in a render texture
    // (drawn at the frame's render); null when it cannot be made.
    ge::RenderTexture* takeSnapshot();
};
