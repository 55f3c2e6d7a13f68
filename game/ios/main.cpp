// Quorvel Varn: entry point. Makes the application object and the game's
// services, runs the shell until the window closes, then takes everything
// down again in reverse order.
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "ios/AppController.h"
#include "ios/AppDelegate.h"
#include "model/GameContext.h"
#include "platform/linux/PlatformApplication.h"

int main() {
    auto* application = new AppDelegate();
    auto* context = new GameContext();

    int status = 1;
    {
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

    delete context;
    delete application;
    return status;
}
