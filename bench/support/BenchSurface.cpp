#include "support/BenchSurface.h"

#include <memory>

#include "base/Director.h"
#include "platform/GLView.h"
#include "platform/linux/SDLGLWindow.h"
#include "renderer/Image.h"
#include "renderer/TextureCache.h"

namespace ge::bench {

namespace {

// A view over the bench window's surface, which stays current.
class BenchGLView : public GLView {
public:
    BenchGLView() { setFrameSize(kBenchSurfaceSize, kBenchSurfaceSize); }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
};

}  // namespace

BenchSurface& benchSurface() {
    static BenchSurface* surface = [] {
        auto* made = new BenchSurface();
        Director* director = Director::getInstance();
        // Another benchmark may have attached its own view: its context is current.
        if (!director->getOpenGLView()) {
            SDLGLWindowConfig config;
            config.title = "bench";
            config.width = kBenchSurfaceSize;
            config.height = kBenchSurfaceSize;
            config.headless = true;
            static std::unique_ptr<SDLGLWindow> window = SDLGLWindow::create(config);
            if (!window) return made;
            auto* view = new BenchGLView();
            director->setOpenGLView(view);
            view->release();
        }
        director->setProjection(Director::Projection::_2D);
        const unsigned char texels[16] = {255, 255, 255, 255, 200, 200, 200, 255,
                                          200, 200, 200, 255, 255, 255, 255, 255};
        auto* image = new Image();
        image->initWithRawData(texels, sizeof(texels), 2, 2, 8, true);
        made->texture = director->getTextureCache()->addImage(image, "/bench_texture");
        image->release();
        if (!made->texture) return made;
        made->texture->retain();
        made->texture->setAliasTexParameters();
        made->ok = true;
        return made;
    }();
    return *surface;
}

}  // namespace ge::bench
