// Quorvel Varn: entry point. Installs the director (a refused install ends
// the start at once, in one line), makes the application object (and with
// it the game's services), checks that the resources the game cannot run
// without are there, runs the shell until the window closes (closing takes the
// background path, so the game is saved), then takes everything down again in
// reverse order. A start that cannot go on says why on standard error and,
// when there is a display, in a message box of the desktop; one whose display
// cannot be opened says which, in one line.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "app/GameContext.h"
#include "app/StartupPhases.h"
#include "platform/linux/sound/AudioEnvironment.h"
#include "platform/linux/desktop/DesktopMessageBox.h"
#include "platform/linux/app/PlatformApplication.h"
#include "platform/linux/window/SDLGLWindow.h"
#include "platform/linux/window/WindowIdentity.h"

namespace {

// Who the game is to the desktop: its desktop entry's name (GE_APP_ID, the
// build's), which names its installed icon too. A window carries it as its
// class or application id, with the game's own icon from the resources; the
// desktop's sound mixer shows the game's stream by its name and that icon.
const ge::WindowIdentity kWindowIdentity{GE_APP_ID, "window_icon.png"};
const ge::AudioIdentity kAudioIdentity{"Quorvel Varn", GE_APP_ID, GE_APP_ID};

// A player who started the game from a desktop launcher sees no standard
// error: the box tells them. It is shown by the game started again in its
// box mode, whatever threads run here.
void cannotStart(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    ge::showDesktopErrorBox(AppDelegate::kTitle, message);
}

std::string windowFailureMessage() {
    const std::string& why = ge::SDLGLWindow::lastFailure();
    return "The game cannot start: its window with OpenGL ES 2.0 cannot open on this desktop" +
           (why.empty() ? std::string() : " (SDL: " + why + ")") + ".";
}

// One line when the first frame has been drawn: how long the start took (the
// start-up benchmark waits for it), and one with the start-up's phases. The
// listener then removes itself, so later frames do not call it.
void logFirstFrame(std::chrono::steady_clock::time_point start) {
    ge::EventDispatcher* events = ge::Director::getInstance()->getEventDispatcher();
    auto self = std::make_shared<ge::EventListenerCustom*>(nullptr);
    *self = events->addCustomEventListener(ge::Director::EVENT_AFTER_DRAW, [start, self, events](ge::EventCustom*) {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        StartupPhases::get().end();
        ge::log("Quorvel Varn: first frame drawn %.3f s after the start", took.count());
        ge::log("Quorvel Varn: start-up phases (wall/main-thread CPU): %s", StartupPhases::get().summary().c_str());
        events->removeEventListener(*self);
    });
}

}  // namespace

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    if (!AppDelegate::installDirector()) return 1;
    // Started again by itself to show a message box (see cannotStart).
    int boxStatus = 0;
    if (ge::runDesktopErrorBoxMode(argc, argv, &boxStatus)) return boxStatus;
    // Before any thread starts: who the game is to the sound server and to
    // the desktop (its windows, the video's start), and what the sound
    // libraries read from the environment.
    ge::prepareAudioEnvironment(kAudioIdentity);
    ge::setWindowIdentity(kWindowIdentity);
    // The game in a window needs a desktop. Headless runs ask for SDL's
    // offscreen driver themselves (SDL_VIDEODRIVER=offscreen).
    if (!ge::SDLGLWindow::displayFromEnvironment()) {
        std::fprintf(stderr,
                     "%s needs a desktop for its window, but neither DISPLAY nor WAYLAND_DISPLAY is set; without "
                     "a display, the headless runner plays a script of touches: GE_SCRIPT=FILE "
                     "build/test/tests/quorvel-varn-headless (see README.md, Tests)\n",
                     AppDelegate::kTitle);
        return 1;
    }
    // The display is opened before anything of the player's is touched, and
    // held for the run (the window shares it). One that cannot be opened is
    // named in one line; a message box only shows on another display that
    // opens.
    StartupPhases::get().begin("display");
    const ge::DisplayConnection display;
    if (!display.isOpen()) {
        const std::string& problem = ge::SDLGLWindow::displayProblem();
        const std::string message = std::string(AppDelegate::kTitle) + " cannot open its window: " +
                                    (problem.empty() ? ge::SDLGLWindow::lastFailure() : problem) + ".";
        std::fprintf(stderr, "%s\n", message.c_str());
        if (problem.empty() || ge::SDLGLWindow::untriedDisplayOpens()) {
            ge::showDesktopErrorBox(AppDelegate::kTitle, message);
        }
        return 1;
    }
    StartupPhases::get().begin("services");
    auto* application = new AppDelegate();

    int status = 1;
    StartupPhases::get().begin("resource check");
    const std::vector<std::string> missing = app::GameContext::missingResources();
    if (!missing.empty()) {
        cannotStart(app::GameContext::missingResourcesMessage(missing));
    } else {
        // Sound device and the first pictures' decoding, beside the window's making.
        StartupPhases::get().begin("early work");
        application->prepareLaunch();
        StartupPhases::get().begin("platform");
        ge::PlatformApplication platform(AppDelegate::kTitle);
        AppController controller;
        logFirstFrame(start);
        if (platform.launch(&controller)) {
            status = platform.run();
        } else {
            cannotStart(windowFailureMessage());
        }

        // The director ends with its GL view and display link while the
        // surface's context still exists.
        ge::Director* director = ge::Director::getInstance();
        director->end();
        director->mainLoop();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        // So do the game's services, whose caches hold textures too: without
        // a context their deletion would call into an unloaded GL driver.
        delete application;
        application = nullptr;
    }

    delete application;
    return status;
}
