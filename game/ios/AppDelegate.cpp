/*
 * Passes the application's life-cycle calls on to the director and to the GameContext it owns. At
 * launch the view and its design resolution come first, then the frame rate, then the context's
 * launch image and loading scene.
 */
#include "ios/AppDelegate.h"

#include "base/Director.h"
#include "model/GameContext.h"
#include "platform/GLView.h"
#include "platform/ios/GLViewImpl.h"

const char* const AppDelegate::kTitle = "Quorvel Varn";

AppDelegate::AppDelegate() : _context(std::make_unique<GameContext>()) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() {
    ge::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    ge::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    ge::Director* director = ge::Director::getInstance();
    ge::GLView* glview = director->getOpenGLView();
    if (!glview) {
        glview = ge::GLViewImpl::create(kTitle);
        if (glview) director->setOpenGLView(glview);
    }
    // NO_BORDER keeps the design's proportions and fills the whole screen, so a strip of the world
    // can fall outside it.
    if (glview) glview->setDesignResolutionSize(kDesignWidth, kDesignHeight, ge::ResolutionPolicy::NO_BORDER);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    _context->init();
    _context->showLaunchImage();
    _context->runLoadingScene();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    // The context hears of the background before the animation stops, and of the foreground after
    // it has restarted.
    _context->onEnterBackground();
    ge::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    ge::Director::getInstance()->startAnimation();
    _context->onEnterForeground();
}
