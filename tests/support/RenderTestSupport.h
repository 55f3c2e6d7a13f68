#pragma once
// Drawing through the director on the headless GL context: a director with a
// test GL view of the context's size and a 2D projection, so that one design
// point is one pixel (pixel (x, y) counted from the bottom-left). Each test
// gets a fresh director, program cache and state cache; the VAO path is the
// driver's unless a test fixes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "gl/Configuration.h"
#include "director/Director.h"
#include "math/Geometry.h"
#include "gl/GLFunctions.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/VertexFormat.h"
#include "scene/Scene.h"
#include "support/FrameTestSupport.h"
#include "support/GLTestContext.h"

namespace ge::test {

// A quad over the rectangle in the renderer vertex format, white vertices,
// the whole texture from left to right and bottom to top.
inline V3F_C4B_T2F_Quad makeQuad(const Rect& r, const Color4B& colour = Color4B(255, 255, 255, 255)) {
    const float x0 = r.origin.x, y0 = r.origin.y;
    const float x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    V3F_C4B_T2F_Quad quad;
    quad.tl = {Vec3(x0, y1, 0), colour, {0, 1}};
    quad.bl = {Vec3(x0, y0, 0), colour, {0, 0}};
    quad.tr = {Vec3(x1, y1, 0), colour, {1, 1}};
    quad.br = {Vec3(x1, y0, 0), colour, {1, 0}};
    return quad;
}

// Every channel within tolerance.
inline bool near(const RGBA& a, const RGBA& b, int tolerance) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    }
    return true;
}

// How many times the needle occurs in the text (a captured log, say).
inline std::size_t countOf(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

// Ends the director and drops the program caches, which remember the
// test's GL context.
inline void endDrawingDirector(Director* director) {
    endDirector(director);
    GLProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();
}

class RenderTest : public GLTestContext {
protected:
    // -1: the driver's answer; 0 or 1: the VAO path forced off or on.
    virtual int vaoOverride() const { return -1; }

    void SetUp() override {
        GLTestContext::SetUp();
        if (HasFatalFailure()) return;
        director = Director::getInstance();
        // The state cache remembers the previous test's context.
        GL::invalidateStateCache();
        if (vaoOverride() >= 0) Configuration::getInstance()->setShareableVAOOverride(vaoOverride() != 0);
        view = FakeGLView::create(kWidth, kHeight);
        director->setOpenGLView(view);
        director->setProjection(Director::Projection::_2D);
        renderer = director->getRenderer();
    }

    void TearDown() override {
        if (director) {
            if (!_textures.empty()) {
                gl().DeleteTextures(static_cast<GLsizei>(_textures.size()), _textures.data());
            }
            endDrawingDirector(director);
        }
        GLTestContext::TearDown();
    }

    // A new scene, running: the zero-step pass that follows runWithScene and
    // the first drawn frame, which makes it the running scene, are made.
    Scene* runScene() {
        Scene* scene = Scene::create();
        director->runWithScene(scene);
        pass();
        pass();
        return scene;
    }

    // One main-loop pass: a drawn frame once a scene runs.
    void pass() {
        clock.advanceMicroseconds(16667);
        director->mainLoop();
    }

    // A texture of w x h texels given bottom row first; deleted after the test.
    GLuint makeTexture(int w, int h, const std::vector<RGBA>& texels) {
        GLuint name = 0;
        gl().GenTextures(1, &name);
        GL::bindTexture2D(name);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        _textures.push_back(name);
        return name;
    }

    GLuint makeSolidTexture(const RGBA& colour) { return makeTexture(1, 1, {colour}); }

    FakeClock clock;
    Director* director = nullptr;
    Renderer* renderer = nullptr;
    FakeGLView* view = nullptr;

private:
    std::vector<GLuint> _textures;
};

// Runs a test on both buffer paths: with vertex array objects and without.
class RenderPathTest : public RenderTest, public ::testing::WithParamInterface<bool> {
protected:
    int vaoOverride() const override { return GetParam() ? 1 : 0; }
};

inline std::string bufferPathName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "VAO" : "NoVAO";
}

}  // namespace ge::test
