#pragma once
// The GL view of this system: a GLView over a GEEAGLView surface.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <string>

#include "platform/GLView.h"

namespace ge {

class GEEAGLView;

class GLViewImpl : public GLView {
public:
    // A GL view over the given surface; frame and design size are the
    // surface's size in pixels. Autoreleased; null without a surface.
    static GLViewImpl* createWithEAGLView(GEEAGLView* eaglview);
    // A GL view with a surface of its own covering the main screen, shown in
    // a window of its own. Autoreleased; null when the surface cannot be made.
    static GLViewImpl* create(const std::string& viewName);

    // The surface formats from the GL context attributes: 8 bits of each
    // colour make the RGBA8 format, 24 depth and 8 stencil bits
    // GL_DEPTH24_STENCIL8_OES; otherwise each stays as it was.
    static void convertAttrs();
    // "EAGLColorFormat565" and GL_DEPTH_COMPONENT16 until convertAttrs.
    static std::string _pixelFormat;
    static GLenum _depthFormat;

    ~GLViewImpl() override;

    // Destroys the display-link caller, takes the surface out of its parent
    // view and releases this view.
    void end() override;
    bool isOpenGLReady() override;
    void swapBuffers() override;
    int getBufferAge() override;
    std::string preparePartialRedraw(bool wanted) override;
    void setFrameDamage(bool full, const std::vector<Rect>& rects) override;
    void drawOverlays() override;
    std::vector<OverlayBox> getOverlayBoxes() const override;
    void setIMEKeyboardState(bool open) override;
    bool setContentScaleFactor(float contentScaleFactor) override;
    float getContentScaleFactor() const override;
    bool isRetinaDisplay() const override;
    GEEAGLView* getEAGLView() const override { return _eaglview; }

protected:
    GLViewImpl() = default;
    bool initWithEAGLView(GEEAGLView* eaglview);
    bool initWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor);
    bool initWithFullScreen(const std::string& viewName);

private:
    GEEAGLView* _eaglview = nullptr;  // not retained when the shell made it
    bool _ownsView = false;
};

}  // namespace ge
