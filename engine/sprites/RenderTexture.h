#pragma once
// A node that owns a texture attached to a framebuffer of its own. Nodes
// visited between begin and end draw into the texture; the render texture
// shows it through a sprite. Begin and end work in two halves: at visit time
// they manage the director's matrix stacks and open a render group; at render
// time custom commands in that group switch framebuffer, viewport and
// matrices. The content can be read back into an image and saved.
#include <functional>
#include <string>

#include "base/Types.h"
#include "gl/GLFunctions.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "scene/Node.h"

namespace ge {

class Sprite;

class RenderTexture : public Node {
public:
    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;

    // w and h in points; depthStencilFormat is a GL renderbuffer format or 0.
    // Null when the texture or framebuffer cannot be made.
    static RenderTexture* create(int w, int h, Texture2D::PixelFormat format, GLuint depthStencilFormat);
    static RenderTexture* create(int w, int h);

    RenderTexture();
    ~RenderTexture() override;

    bool initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format, GLuint depthStencilFormat = 0);

    virtual void begin();
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    virtual void end();
    virtual void clearDepth(float depthValue);
    virtual void clearStencil(int stencilValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                GLbitfield flags);

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // PNG when the lower-cased name contains ".png", else JPEG without
    // alpha. The file (in the writable folder) is written when the renderer
    // reaches this point of the frame; the callback follows, also on failure.
    bool saveToFile(const std::string& filename, bool isRGBA = true, const SaveCallback& callback = nullptr);
    bool saveToFile(const std::string& filename, Image::Format format, bool isRGBA = true,
                    const SaveCallback& callback = nullptr);

    // The texture's pixels, top row first when flip; owned by the caller.
    // Null without a texture.
    Image* newImage(bool flip = true);

    Sprite* getSprite() const { return _sprite; }
    GLuint getFramebuffer() const { return _FBO; }
    void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }
    void setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport);
    void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }
    bool isAutoDraw() const { return _autoDraw; }
    void setClearFlags(GLbitfield flags) { _clearFlags = flags; }
    void setClearColor(const Color4F& colour) { _clearColor = colour; }

private:
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    void fitProjection();
    void clearAttachedColor(GLuint texture);
    void onBegin();
    void onEnd();
    void onClear();
    void onClearDepth();
    void onSaveToFile(const std::string& fullPath, bool isRGBA);

    bool _keepMatrix = false;
    Rect _rtTextureRect;
    Rect _fullRect;
    Rect _fullViewport;
    GLuint _FBO = 0;
    GLuint _depthRenderBuffer = 0;
    GLint _oldFBO = 0;
    Texture2D* _texture = nullptr;      // the sprite holds its reference
    Texture2D* _textureCopy = nullptr;  // retained; only with GL_QCOM
    Image* _UITextureImage = nullptr;
    Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::RGBA8888;
    GLbitfield _clearFlags = 0;
    Color4F _clearColor;
    float _clearDepth = 0.0f;
    int _clearStencil = 0;
    bool _autoDraw = false;
    Sprite* _sprite = nullptr;
    GroupCommand _groupCommand;
    CustomCommand _beginWithClearCommand;
    CustomCommand _clearDepthCommand;
    CustomCommand _clearCommand;
    CustomCommand _beginCommand;
    CustomCommand _endCommand;
    CustomCommand _saveToFileCommand;
    SaveCallback _saveFileCallback;
    Mat4 _oldTransMatrix;
    Mat4 _oldProjMatrix;
    Mat4 _transformMatrix;
    Mat4 _projectionMatrix;
};

}  // namespace ge
