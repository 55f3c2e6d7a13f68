/*
 * Carries the application's life-cycle calls to the game context and the director. A launch finds
 * or makes the GL view, fits the design resolution, runs the context's init, then shows the launch
 * image and starts the loading scene. prepareLaunch may come earlier; init calls it itself when it
 * has not run. Going to the background tells the context before the animation stops, and coming
 * back reverses that order.
 */
#include "app/AppDelegate.h"

#include <cstdio>
#include <string>

#include "gl/Configuration.h"
#include "gl/SoftwareRenderer.h"
#include "director/Director.h"
#include "base/Log.h"
#include "app/GameContext.h"
#include "app/StartupPhases.h"
#include "platform/GLView.h"
#include "platform/device/GLViewImpl.h"

const char* const AppDelegate::kTitle = "Quorvel: Varn";

namespace {

// Which GL draws the game; a software rasteriser is named as such (the game
// runs on it, with fewer frames on large windows).
void logRenderer() {
    const ge::Configuration* configuration = ge::Configuration::getInstance();
    const std::string renderer = configuration->getValue("gl.renderer").asString();
    if (renderer.empty()) return;
    const bool software = ge::softwareRendererIn(renderer.c_str()) != nullptr;
    ge::log("GL: %s, %s%s", renderer.c_str(), configuration->getValue("gl.version").asString().c_str(),
            software ? " (software rendering)" : "");
}

}  // namespace

bool AppDelegate::installDirector() {
    if (ge::Director::install()) return true;
    std::fprintf(stderr,
                 "%s cannot start: the engine's services were made before its director was installed (see the "
                 "line above), so the game has no frames to draw\n",
                 kTitle);
    return false;
}

AppDelegate::AppDelegate() : _context(std::make_unique<app::GameContext>()) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::prepareLaunch() { _context->prepareLaunch(); }

void AppDelegate::initGLContextAttrs() {
    ge::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    ge::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    StartupPhases::get().begin("launch settings");
    ge::Director* director = ge::Director::getInstance();
    ge::GLView* glview = director->getOpenGLView();
    // A view the director already holds is kept. If none can be made, the launch goes on: the
    // resolution step is skipped and showLaunchImage returns without drawing.
    if (!glview) {
        glview = ge::GLViewImpl::create(kTitle);
        if (glview) director->setOpenGLView(glview);
    }
    if (glview) glview->setDesignResolutionSize(kDesignWidth, kDesignHeight, ge::ResolutionPolicy::NO_BORDER);
    logRenderer();
    director->setDisplayStats(false);
    // The interval is in seconds: 1.0 / 60 is about 16.7 ms a frame.
    director->setAnimationInterval(1.0 / 60);
    // Must precede runLoadingScene, which schedules the remaining loading only when the lists that
    // init fills still have something pending.
    _context->init();
    StartupPhases::get().begin("launch image");
    _context->showLaunchImage();
    StartupPhases::get().begin("loading scene");
    _context->runLoadingScene();
    StartupPhases::get().end();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    _context->onEnterBackground();
    ge::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    ge::Director::getInstance()->startAnimation();
    _context->onEnterForeground();
}

void AppDelegate::applicationScreenSizeChanged(int width, int height) {
    ge::GLView* glview = ge::Director::getInstance()->getOpenGLView();
    // With no view, or a zero or negative side such as 0 x 600, the view keeps its last size and
    // resolution.
    if (!glview || width <= 0 || height <= 0) return;
    glview->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    glview->setDesignResolutionSize(kDesignWidth, kDesignHeight, ge::ResolutionPolicy::NO_BORDER);
}
