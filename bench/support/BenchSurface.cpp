/*
 * Keeps one headless window, the director's view over it and a few test textures alive between
 * benchmarks, and rebuilds them when another size is asked for. benchSurface() returns the cached
 * record if the size matches; otherwise tearDown() clears what is there before setUp() starts
 * again. The window, the record and the flag that a set-up was tried are process-wide statics
 * without locking. showScene() and clearScene() then drive the director's main loop over the view
 * that setUp() attached.
 */
#include "support/BenchSurface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "platform/linux/window/SDLGLWindow.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Image.h"
#include "renderer/TextureCache.h"
#include "scene/Scene.h"
#include "support/ScreenRun.h"

namespace ge::bench {

namespace {

// A view over the bench window's surface, which stays current. Its one
// buffer keeps the frame last drawn (age 1 once one was shown).
class BenchGLView : public GLView {
public:
    BenchGLView(int width, int height) { setFrameSize(static_cast<float>(width), static_cast<float>(height)); }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override { _shown = true; }
    // Age 0 means undefined contents, as with EGL's buffer age, so the first frame has no earlier
    // one to build on.
    int getBufferAge() override { return _shown ? 1 : 0; }

private:
    bool _shown = false;
};

std::unique_ptr<SDLGLWindow>& window() {
    static std::unique_ptr<SDLGLWindow> w;
    return w;
}

// A cached texture of w x h premultiplied RGBA pixels.
Texture2D* cachedTexture(const std::vector<unsigned char>& pixels, int w, int h, const char* key) {
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), w, h, 8, true);
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, key);
    // The texture is made by now, so the image can go; the reference taken next belongs to the
    // BenchSurface and is given back in tearDown().
    image->release();
    if (texture) texture->retain();
    return texture;
}

std::vector<unsigned char> dotPixels(int size) {
    std::vector<unsigned char> pixels(static_cast<size_t>(size * size) * 4);
    const float centre = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance from the centre in units of the radius: alpha is full up to 0.75 and falls
            // to 0 at 1. For size 32, pixel (31, 16) lies 15.5 and 0.5 from the centre, so d is
            // about 0.969 and alpha 0.123, stored as 31.
            const float d = std::hypot(x - centre, y - centre) / (size * 0.5f);
            const float alpha = std::clamp((1.0f - d) * 4.0f, 0.0f, 1.0f);
            const auto a = static_cast<unsigned char>(std::lround(alpha * 255.0f));
            unsigned char* p = &pixels[static_cast<size_t>(y * size + x) * 4];
            p[0] = a;  // premultiplied white
            p[1] = static_cast<unsigned char>(a * 0.8f);
            p[2] = static_cast<unsigned char>(a * 0.6f);
            p[3] = a;
        }
    }
    return pixels;
}

// Ends the director with everything it holds and closes the window.
void tearDown(BenchSurface& surface) {
    // Null checks let this run after a set-up that failed halfway. The textures go while their GL
    // context still exists, and the window that owns the context goes last.
    if (surface.texture) surface.texture->release();
    if (surface.dot) surface.dot->release();
    if (surface.smallDot) surface.smallDot->release();
    surface = BenchSurface();
    Director* director = Director::getInstance();
    director->end();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
    GLProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();
    window().reset();
}

bool setUp(BenchSurface& surface, int width, int height) {
    SDLGLWindowConfig config;
    config.title = "bench";
    config.width = width;
    config.height = height;
    config.headless = true;
    window() = SDLGLWindow::create(config);
    if (!window()) return false;
    // A new context starts from GL's defaults, so anything the cache remembers from the previous
    // one would make it skip calls that are needed.
    GL::invalidateStateCache();
    Director* director = Director::getInstance();
    auto* view = new BenchGLView(width, height);
    director->setOpenGLView(view);
    view->release();
    director->setProjection(Director::Projection::_2D);

    const std::vector<unsigned char> texels = {255, 255, 255, 255, 200, 200, 200, 255,
                                               200, 200, 200, 255, 255, 255, 255, 255};
    surface.texture = cachedTexture(texels, 2, 2, "/bench_texture");
    surface.dot = cachedTexture(dotPixels(32), 32, 32, "/bench_dot");
    surface.smallDot = cachedTexture(dotPixels(16), 16, 16, "/bench_small_dot");
    if (!surface.texture || !surface.dot || !surface.smallDot) return false;
    surface.texture->setAliasTexParameters();
    // The size is recorded only on success. After a failure it stays 0 x 0, so the next
    // benchSurface() call finds no match, tears down the remains and tries again.
    surface.width = width;
    surface.height = height;
    surface.ok = true;
    return true;
}

}  // namespace

void forgetEngineGLState() {
    GL::invalidateStateCache();
    Director* director = Director::getInstance();
    if (director->getOpenGLView()) director->setProjection(director->getProjection());
}

namespace {
BenchSurface s_surface;
// True after a failed attempt too, because that may have left a window or view to tear down.
bool s_tried = false;
}  // namespace

void releaseBenchSurface() {
    endScreenRun();
    if (!s_tried) return;
    tearDown(s_surface);
    s_tried = false;
}

BenchSurface& benchSurface(int width, int height) {
    BenchSurface& surface = s_surface;
    bool& tried = s_tried;
    // Callers share one static record: a change of size rewrites it in place, and texture pointers
    // copied from it earlier must not be used afterwards.
    if (tried && surface.width == width && surface.height == height) return surface;
    endScreenRun();
    // Another benchmark may have left a director of its own: it goes too.
    if (tried || Director::getInstance()->getOpenGLView()) tearDown(surface);
    tried = true;
    if (!setUp(surface, width, height)) surface.ok = false;
    return surface;
}

void showScene(Scene* scene, int frames, const std::function<void()>& beforeFrame) {
    Director* director = Director::getInstance();
    GL::invalidateStateCache();
    // A director fresh from setUp() has no running scene to replace, so its first scene has to be
    // started instead.
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    for (int i = 0; i < frames; ++i) {
        if (beforeFrame) beforeFrame();
        director->mainLoop();
    }
}

void clearScene(const std::function<void()>& beforeFrame) {
    Director* director = Director::getInstance();
    director->replaceScene(Scene::create());
    if (beforeFrame) beforeFrame();
    director->mainLoop();
}

}  // namespace ge::bench
