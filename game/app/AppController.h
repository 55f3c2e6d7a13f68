#pragma once
// The application shell: at launch it builds the window, the GL surface
// view with its root view controller and the container view for native
// overlays (tag 1000, where the video player puts its movie), attaches the
// GL view to the director, runs the application and lays the four
// screen-corner pictures over the game, laying both out again when the
// window's size changes; it forwards the background and foreground calls to
// the application.
#include <memory>
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "platform/linux/app/PlatformApplication.h"
#include "platform/linux/window/PlatformImageView.h"
#include "platform/linux/window/PlatformWindow.h"

class RootViewController;

namespace ge {
class GEEAGLView;
}

class AppController : public ge::PlatformApplicationDelegate {
public:
    // The tag of the container view for native overlays.
    static constexpr int kOverlayContainerTag = 1000;
    // The screen-corner picture and the design points it covers.
    static constexpr const char* kCornerImage = "corner.png";
    static constexpr float kCornerWidth = 467;
    static constexpr float kCornerHeight = 597;

    AppController() = default;
    ~AppController() override;

    // False (logged) without an application object or a GL surface.
    bool didFinishLaunching() override;
    void didEnterBackground() override;
    void willEnterForeground() override;

    // An address the platform opened for the game (here: a sign-in answer
    // that the browser brought back), offered to both social networks' glue,
    // always both; true when either took it.
    static bool openURL(const std::string& url, const std::string& sourceApplication);

    ge::PlatformWindow* getWindow() const { return _window.get(); }
    RootViewController* getViewController() const { return _viewController; }
    ge::GEEAGLView* getSurfaceView() const;

private:
    // Four copies of the corner picture over the GL surface, turned 0, 90,
    // 180 and 270 degrees.
    void addCornerOverlays(ge::GEEAGLView* eaglView);
    // Lays the views over the game out in the surface's present size and
    // scale: the container covers the surface, and the corner pictures lie
    // in its four corners, sized by the GL view's scale. At launch and after
    // every change of the window's size or the display's scale.
    void layoutOverlays();

    std::unique_ptr<ge::PlatformWindow> _window;
    RootViewController* _viewController = nullptr;  // owned by the window
    // Held by the surface view too, as its subviews.
    ge::RefPtr<ge::PlatformView> _overlayContainer;
    std::vector<ge::RefPtr<ge::PlatformImageView>> _corners;
};
