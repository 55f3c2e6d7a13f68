#pragma once
// A fixture for tests of the game context: fresh save folders, the director
// and its dispatcher, listeners of the context's custom events, and the
// teardown in the game's order (context, listeners, director, folders).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "app/GameContext.h"
#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "support/FrameTestSupport.h"

namespace model_test {

class GameContextTest : public SaveFolderTest {
protected:
    void SetUp() override {
        SaveFolderTest::SetUp();
        director = ge::Director::getInstance();
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
    }

    void TearDown() override {
        context.reset();
        for (ge::EventListenerCustom* listener : listeners) dispatcher->removeEventListener(listener);
        ge::test::endDirector(director);
        SaveFolderTest::TearDown();
    }

    // Calls `seen` with the event's name each time it is posted.
    void listen(const char* name, std::function<void(const char*)> seen) {
        listeners.push_back(dispatcher->addCustomEventListener(
            name, [name, seen = std::move(seen)](ge::EventCustom*) { seen(name); }));
    }

    std::unique_ptr<app::GameContext> context;
    ge::Director* director = nullptr;
    ge::EventDispatcher* dispatcher = nullptr;

private:
    std::vector<ge::EventListenerCustom*> listeners;
};

}  // namespace model_test
