#include "app/AppController.h"

#include "app/RootViewController.h"
#include "app/StartupPhases.h"
#include "base/Director.h"
#include "base/Log.h"
#include "desktop/GameCenterPort_objc.h"
#include "desktop/SocialFacebook_objc.h"
#include "desktop/SocialWeibo_objc.h"
#include "platform/Application.h"
#include "platform/device/GEEAGLView.h"
#include "platform/device/GLViewImpl.h"
#include "platform/linux/PlatformImageView.h"
#include "platform/linux/PlatformView.h"

AppController::~AppController() = default;

ge::GEEAGLView* AppController::getSurfaceView() const {
    return _viewController ? static_cast<ge::GEEAGLView*>(_viewController->getView()) : nullptr;
}

bool AppController::openURL(const std::string& url, const std::string& sourceApplication) {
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

    ge::PlatformView* container = ge::PlatformView::create(eaglView->getFrame());
    container->setTag(kOverlayContainerTag);
    eaglView->addSubview(container);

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
    ge::GLView* glview = ge::Director::getInstance()->getOpenGLView();
    if (!glview) return;
    const float s = eaglView->getContentScaleFactor();
    const float W = glview->getFrameSize().width / s, H = glview->getFrameSize().height / s;
    const float a = kCornerWidth * glview->getScaleX() / s, b = kCornerHeight * glview->getScaleY() / s;
    const struct {
        float degrees;
        ge::Rect frame;
    } corners[] = {{0, ge::Rect(0, 0, a, b)},
                   {90, ge::Rect(W - b, 0, b, a)},
                   {180, ge::Rect(W - a, H - b, a, b)},
                   {270, ge::Rect(0, H - a, b, a)}};
    for (const auto& corner : corners) {
        ge::PlatformImageView* view = ge::PlatformImageView::create(kCornerImage, corner.frame);
        view->setRotation(corner.degrees);
        eaglView->addSubview(view);
    }
}

void AppController::didEnterBackground() {
    if (ge::Application* application = ge::Application::getInstance()) application->applicationDidEnterBackground();
}

void AppController::willEnterForeground() {
    if (ge::Application* application = ge::Application::getInstance()) application->applicationWillEnterForeground();
}
