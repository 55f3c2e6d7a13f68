#include "ios/AppDelegate.h"

#include "base/Director.h"
#include "platform/GLView.h"
#include "platform/ios/GLViewImpl.h"
#include "scene/Scene.h"

const char* const AppDelegate::kTitle = "Quorvel Varn";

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
    if (glview) glview->setDesignResolutionSize(kDesignWidth, kDesignHeight, ge::ResolutionPolicy::NO_BORDER);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    // The game's own start-up (its context, the launch image, the loading
    // scene) is not built yet; an empty scene runs meanwhile.
    director->runWithScene(ge::Scene::create());
    return true;
}

void AppDelegate::applicationDidEnterBackground() { ge::Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { ge::Director::getInstance()->startAnimation(); }
