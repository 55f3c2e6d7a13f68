// Quorvel Varn: entry point. Makes the application object (and with it the
// game's services), checks that the resources the game cannot run without
// are there, runs the shell until the window closes (closing takes the
// background path, so the game is saved), then takes everything down again in
// reverse order.
#include <cstdio>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "ios/AppController.h"
#include "ios/AppDelegate.h"
#include "model/GameContext.h"
#include "platform/linux/PlatformApplication.h"

int main() {
    auto* application = new AppDelegate();

    int status = 1;
    const std::vector<std::string> missing = GameContext::missingResources();
    if (!missing.empty()) {
        std::fprintf(stderr, "%s\n", GameContext::missingResourcesMessage(missing).c_str());
    } else {
        ge::PlatformApplication platform(AppDelegate::kTitle);
        AppController controller;
        if (platform.launch(&controller)) status = platform.run();

        // The director ends with its GL view and display link while the
        // surface's context still exists.
        ge::Director* director = ge::Director::getInstance();
        director->end();
        director->mainLoop();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    delete application;
    return status;
}
