/*
 * Brings the game up in a fixed order and keeps the native views over it aligned with the GL
 * surface. Launch makes the window and surface, then the overlay container, then the director's GL
 * view, and only then runs the application, which can thus rely on all of them. The corner
 * pictures follow after that. One layout method serves both launch and later size changes, and
 * copes with being called while some of these pieces do not exist yet.
 */
#include "app/AppController.h"

#include "app/RootViewController.h"
#include "app/StartupPhases.h"
#include "director/Director.h"
#include "base/Log.h"
#include "desktop/GameCenterPort_objc.h"
#include "desktop/SocialFacebook_objc.h"
#include "desktop/SocialWeibo_objc.h"
#include "platform/Application.h"
#include "platform/device/GEEAGLView.h"
#include "platform/device/GLViewImpl.h"
#include "platform/linux/window/PlatformImageView.h"
#include "platform/linux/window/PlatformView.h"

AppController::~AppController() = default;

// The cast holds because didFinishLaunching gives the controller a GEEAGLView as its view. Before
// that point the result is null.
ge::GEEAGLView* AppController::getSurfaceView() const {
    return _viewController ? static_cast<ge::GEEAGLView*>(_viewController->getView()) : nullptr;
}

bool AppController::openURL(const std::string& url, const std::string& sourceApplication) {
    // Both results are taken before they are combined; calling the handlers inside the || would
    // skip the second whenever the first took the address.
    const bool facebook = SocialFacebook_objc::sharedFacebook()->handleOpenURL(url, sourceApplication);
    const bool weibo = SocialWeibo_objc::sharedWeibo()->handleOpenURL(url, sourceApplication);
    return facebook || weibo;
}

bool AppController::didFinishLaunching() {
    ge::Application* application = ge::Application::getInstance();
    if (!application) {
        ge::log("AppController: no application object to launch");
        return false;
    }
    StartupPhases::get().begin("window");
    // These two calls come before the surface is made, because viewWithFrame is given GLViewImpl's
    // pixel and depth formats.
    application->initGLContextAttrs();
    ge::GLViewImpl::convertAttrs();

    _window = std::make_unique<ge::PlatformWindow>(ge::PlatformApplication::getMainScreenBounds());
    const ge::Rect bounds = _window->getFrame();
    ge::GEEAGLView* eaglView = ge::GEEAGLView::viewWithFrame(bounds, ge::GLViewImpl::_pixelFormat,
                                                             ge::GLViewImpl::_depthFormat, false, nullptr, false, 0);
    if (!eaglView) {
        ge::log("AppController: the GL surface cannot be made");
        return false;
    }

    _viewController = new RootViewController();
    _viewController->setView(eaglView);

    // The container must be in the surface before the application runs, since the video wrapper
    // looks it up by this tag when a source is set and shows no movie without it.
    _overlayContainer = ge::PlatformView::create(eaglView->getBounds());
    _overlayContainer->setTag(kOverlayContainerTag);
    eaglView->addSubview(_overlayContainer.get());
    // From here on a size change may call layoutOverlays before the GL view or the corner pictures
    // exist; its checks allow for that.
    _viewController->setAfterSizeChange([this] { layoutOverlays(); });

    _window->setRootViewController(_viewController);
    _window->makeKeyAndVisible();

    StartupPhases::get().begin("GL view");
    ge::Director::getInstance()->setOpenGLView(ge::GLViewImpl::createWithEAGLView(eaglView));
    StartupPhases::get().begin("game centre");
    GameCenterPort_objc::initGameCenter();
    application->run();
    StartupPhases::get().begin("corner overlays");
    addCornerOverlays(eaglView);
    StartupPhases::get().begin("first frame");
    return true;
}

void AppController::addCornerOverlays(ge::GEEAGLView* eaglView) {
    // The order of the angles must match the order of the frames in layoutOverlays, which pairs
    // them by index. The pictures start with an empty rectangle and get their real one from the
    // call below.
    for (float degrees : {0.0f, 90.0f, 180.0f, 270.0f}) {
        ge::PlatformImageView* view = ge::PlatformImageView::create(kCornerImage, ge::Rect::ZERO);
        view->setRotation(degrees);
        eaglView->addSubview(view);
        _corners.emplace_back(view);
    }
    layoutOverlays();
}

void AppController::layoutOverlays() {
    ge::GEEAGLView* eaglView = getSurfaceView();
    if (!eaglView) return;
    // Done before the checks on the GL view and the pictures, so the container follows the surface
    // even during launch.
    if (_overlayContainer) _overlayContainer->setFrame(eaglView->getBounds());
    ge::GLView* glview = ge::Director::getInstance()->getOpenGLView();
    if (!glview || _corners.size() != 4) return;
    const float s = eaglView->getContentScaleFactor();
    const float W = glview->getFrameSize().width / s, H = glview->getFrameSize().height / s;
    // Dividing by s turns the GL view's units into the surface's points. With scales of 1 and s =
    // 2, a is 467 / 2 = 233.5 and b is 597 / 2 = 298.5. The pictures turned by 90 and 270 degrees
    // swap the two, so on a surface 1000 points wide the top right one starts at 1000 - 298.5 =
    // 701.5.
    const float a = kCornerWidth * glview->getScaleX() / s, b = kCornerHeight * glview->getScaleY() / s;
    // Turned 0, 90, 180 and 270 degrees: top left, top right, bottom right,
    // bottom left.
    const ge::Rect frames[] = {ge::Rect(0, 0, a, b), ge::Rect(W - b, 0, b, a), ge::Rect(W - a, H - b, a, b),
                               ge::Rect(0, H - a, b, a)};
    for (size_t i = 0; i < 4; ++i) _corners[i]->setFrame(frames[i]);
}

// Without an application object the call is dropped, as in willEnterForeground.
void AppController::didEnterBackground() {
    if (ge::Application* application = ge::Application::getInstance()) application->applicationDidEnterBackground();
}

void AppController::willEnterForeground() {
    if (ge::Application* application = ge::Application::getInstance()) application->applicationWillEnterForeground();
}
