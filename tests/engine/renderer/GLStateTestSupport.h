#pragma once
// A headless GL context with the engine's GL state around it: the state
// cache starts out forgetting everything, and the program caches, the
// autoreleased objects and the director go before the context does.
#include <gtest/gtest.h>

#include "base/AutoreleasePool.h"
#include "gl/Configuration.h"
#include "director/Director.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "support/GLTestContext.h"

namespace ge::test {

class GLStateTest : public GLTestContext {
protected:
    void SetUp() override {
        GLTestContext::SetUp();
        if (HasFatalFailure()) return;
        Configuration::getInstance()->gatherGPUInfo();
        GL::invalidateStateCache();
    }

    void TearDown() override {
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
        GL::invalidateStateCache();
        Director* director = Director::getInstance();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        GLTestContext::TearDown();
    }

    static GLint integer(GLenum name) {
        GLint value = -1;
        gl().GetIntegerv(name, &value);
        return value;
    }
};

}  // namespace ge::test
