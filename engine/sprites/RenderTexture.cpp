/*
 * Renders nodes into a texture through a framebuffer object and shows the result with a sprite.
 * Most work happens in two phases: begin, end and their relatives only queue commands, and the
 * matching on... methods make the GL calls when the renderer runs them. begin opens a command
 * group and end closes it, so the two must be paired, with the drawing in between. Values for the
 * second phase travel in members, so the object must outlive its queued commands. newImage and
 * clearStencil, by contrast, call GL at once.
 */
#include "sprites/RenderTexture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/Services.h"
#include "files/FileUtils.h"
#include "gl/Configuration.h"
#include "renderer/Renderer.h"
#include "renderer/ReverseRows.h"
#include "renderer/TextureContent.h"
#include "sprites/Sprite.h"

namespace ge {

namespace {

using Stack = Services::MatrixStackType;

bool hasQCOM() { return Configuration::getInstance()->checkForGLExtension("GL_QCOM"); }

}  // namespace

RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format, GLuint depthStencilFormat) {
    auto* rt = new RenderTexture();
    if (rt->initWithWidthAndHeight(w, h, format, depthStencilFormat)) {
        rt->autorelease();
        return rt;
    }
    // Deleted directly, as nothing else holds the object. A failed setup has already zeroed the GL
    // names, so the destructor does not delete them twice.
    delete rt;
    return nullptr;
}

RenderTexture* RenderTexture::create(int w, int h) {
    return create(w, h, Texture2D::PixelFormat::RGBA8888, 0);
}

RenderTexture::RenderTexture() = default;

// _texture is not released here: initialisation gave up that reference once the sprite held the
// texture.
RenderTexture::~RenderTexture() {
    if (_sprite) _sprite->release();
    if (_textureCopy) _textureCopy->release();
    if (_FBO) gl().DeleteFramebuffers(1, &_FBO);
    if (_depthRenderBuffer) gl().DeleteRenderbuffers(1, &_depthRenderBuffer);
    if (_UITextureImage) _UITextureImage->release();
}

bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format, GLuint depthStencilFormat) {
    Services* services = Services::getInstance();
    const float scale = services->getContentScaleFactor();
    _rtTextureRect = _fullRect = Rect(0, 0, float(w), float(h));
    // Sizes arrive in points and are truncated to whole pixels: 100 x 50 at scale 2 gives 200 x
    // 100, while a width of 1 at scale 0.5 gives 0 and is refused below.
    const int W = int(float(w) * scale);
    const int H = int(float(h) * scale);
    _fullViewport = Rect(0, 0, float(W), float(H));
    if (W <= 0 || H <= 0) {
        log("RenderTexture: size %d x %d is empty", w, h);
        return false;
    }

    GLint oldRBO = 0;
    gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    Configuration* config = Configuration::getInstance();
    // Only the storage takes its size from geNextPOT; the content size passed to the textures
    // remains W x H.
    const int texW = config->supportsNPOT() ? W : geNextPOT(W);
    const int texH = config->supportsNPOT() ? H : geNextPOT(H);
    _pixelFormat = format;

    // Undoes a partial setup. The fields are reset as well as the objects freed, so the destructor
    // finds nothing left to release.
    auto fail = [&]() {
        if (_texture) _texture->release();
        _texture = nullptr;
        if (_textureCopy) _textureCopy->release();
        _textureCopy = nullptr;
        if (_FBO) gl().DeleteFramebuffers(1, &_FBO);
        if (_depthRenderBuffer) gl().DeleteRenderbuffers(1, &_depthRenderBuffer);
        _FBO = _depthRenderBuffer = 0;
        gl().BindRenderbuffer(GL_RENDERBUFFER, GLuint(oldRBO));
        gl().BindFramebuffer(GL_FRAMEBUFFER, GLuint(_oldFBO));
        return false;
    };

    // The storage comes without pixels and the framebuffer clears it below:
    // no buffer of zero bytes the texture's size is made and sent.
    _texture = new Texture2D();
    if (!_texture->initWithData(nullptr, 0, format, texW, texH, Size(float(W), float(H)))) return fail();
    gl().GetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);
    // The copy exists only on drivers that report this extension; elsewhere _textureCopy stays
    // null, and the other methods test for that.
    if (hasQCOM()) {
        _textureCopy = new Texture2D();
        if (!_textureCopy->initWithData(nullptr, 0, format, texW, texH, Size(float(W), float(H)))) return fail();
    }

    gl().GenFramebuffers(1, &_FBO);
    gl().BindFramebuffer(GL_FRAMEBUFFER, _FBO);
    gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    if (depthStencilFormat != 0) {
        gl().GenRenderbuffers(1, &_depthRenderBuffer);
        gl().BindRenderbuffer(GL_RENDERBUFFER, _depthRenderBuffer);
        // The renderbuffer matches the texture's storage size, not the content size, because
        // OpenGL ES 2 treats attachments of different sizes as an incomplete framebuffer.
        gl().RenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, texW, texH);
        gl().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
        // This format packs depth and stencil together, so the one renderbuffer serves both
        // attachment points. With other formats only depth is attached.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES) {
            gl().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
        }
    }
    // A framebuffer the driver cannot draw into (format or size it does not
    // take) would silently draw nothing: refuse it.
    const GLenum status = gl().CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("RenderTexture: the framebuffer is incomplete (status 0x%04x, format %d, depth-stencil 0x%04x)", status,
            int(format), depthStencilFormat);
        return fail();
    }
    if (_textureCopy) clearAttachedColor(_textureCopy->getName());
    // Comes after the copy because clearAttachedColor leaves its argument attached, and later
    // drawing must land in the real texture.
    clearAttachedColor(_texture->getName());

    _texture->setAliasTexParameters();
    Sprite* sprite = Sprite::createWithTexture(_texture);
    if (sprite == nullptr) return fail();
    if (_sprite) _sprite->release();
    _sprite = sprite;
    // This reference belongs to the render texture itself and is the one the destructor releases.
    _sprite->retain();
    _texture->release();  // the sprite holds it now
    // GL stores the bottom row first, so the sprite has to flip the texture to show it upright.
    _sprite->setFlippedY(true);
    _sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);

    gl().BindRenderbuffer(GL_RENDERBUFFER, GLuint(oldRBO));
    gl().BindFramebuffer(GL_FRAMEBUFFER, GLuint(_oldFBO));
    _autoDraw = false;
    addChild(_sprite);
    return true;
}

// Attaches `texture` to the bound framebuffer and clears all of it to
// (0, 0, 0, 0), whatever clip or write mask is set; puts those back after.
void RenderTexture::clearAttachedColor(GLuint texture) {
    gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    GLfloat color[4] = {0, 0, 0, 0};
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    gl().GetFloatv(GL_COLOR_CLEAR_VALUE, color);
    gl().GetBooleanv(GL_COLOR_WRITEMASK, mask);
    // glClear obeys both the scissor box and the colour mask, so either could leave part of the
    // texture uncleared.
    const bool scissor = gl().IsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    if (scissor) gl().Disable(GL_SCISSOR_TEST);
    gl().ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl().ClearColor(0, 0, 0, 0);
    gl().Clear(GL_COLOR_BUFFER_BIT);
    gl().ClearColor(color[0], color[1], color[2], color[3]);
    gl().ColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor) gl().Enable(GL_SCISSOR_TEST);
}

void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport) {
    // Lets the texture stand for one part of a larger picture: fullRect is that whole picture,
    // fullViewport its size in pixels, and rtBegin the point that falls on the texture's corner.
    // onBegin turns these into a viewport.
    _rtTextureRect.origin = rtBegin;
    _fullRect = fullRect;
    _fullViewport = fullViewport;
}

// ---- begin and end ------------------------------------------------------------

void RenderTexture::fitProjection() {
    Services* services = Services::getInstance();
    // Sets the current projection mode again so that the scaling below starts from the mode's own
    // matrix and not from one already scaled.
    services->setProjection(services->getProjection());
    const Size win = services->getWinSizeInPixels();
    const Size content = _texture->getContentSizeInPixels();
    const float rw = win.width / content.width;
    const float rh = win.height / content.height;
    Mat4 orthographic;
    // For a window 960 pixels wide and a texture 240 wide, rw is 4 and the bounds are -0.25 and
    // 0.25. That enlarges the picture fourfold in clip space, which the smaller viewport cancels,
    // so drawn content keeps its pixel size.
    Mat4::createOrthographicOffCenter(-1.0f / rw, 1.0f / rw, -1.0f / rh, 1.0f / rh, -1, 1, &orthographic);
    services->multiplyMatrix(Stack::PROJECTION, orthographic);
}

void RenderTexture::begin() {
    Services* services = Services::getInstance();
    services->pushMatrix(Stack::PROJECTION);
    // Copied before fitProjection changes the stack, because onBegin loads this copy and applies
    // the fitting itself.
    _projectionMatrix = services->getMatrix(Stack::PROJECTION);
    services->pushMatrix(Stack::MODELVIEW);
    _transformMatrix = services->getMatrix(Stack::MODELVIEW);
    if (!_keepMatrix) fitProjection();

    Renderer* renderer = services->getRenderer();
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    // From here new commands go to the group's own queue. The group command is added before this,
    // so it lands in the enclosing queue and runs the group from there.
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beginCommand.init(_globalZOrder);
    _beginCommand.func = [this] { onBegin(); };
    renderer->addCommand(&_beginCommand);
}

void RenderTexture::onBegin() {
    Services* services = Services::getInstance();
    // By the time this runs, the stacks no longer hold what begin saw. The current matrices are
    // kept for onEnd, and those recorded by begin take their place.
    _oldProjMatrix = services->getMatrix(Stack::PROJECTION);
    services->loadMatrix(Stack::PROJECTION, _projectionMatrix);
    _oldTransMatrix = services->getMatrix(Stack::MODELVIEW);
    services->loadMatrix(Stack::MODELVIEW, _transformMatrix);
    if (!_keepMatrix) fitProjection();

    const float vw = _fullViewport.size.width;
    const float vh = _fullViewport.size.height;
    // With the full rectangle at 0 and 480 wide, a viewport 960 wide and rtBegin at x = 100, x is
    // -100 * 960 / 480 = -200, which moves that point to the texture's left edge. Without a
    // virtual viewport both origins are equal and the offset is 0.
    const float x = (_fullRect.origin.x - _rtTextureRect.origin.x) * vw / _fullRect.size.width;
    const float y = (_fullRect.origin.y - _rtTextureRect.origin.y) * vh / _fullRect.size.height;
    gl().Viewport(GLint(x), GLint(y), GLsizei(vw), GLsizei(vh));

    // Asked for now and not in begin, since another target may be bound when the queue runs. onEnd
    // returns to this one.
    gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    gl().BindFramebuffer(GL_FRAMEBUFFER, _FBO);
    if (_textureCopy) {
        // Some GPUs keep stale data after a framebuffer switch; clearing
        // through the copy avoids clearing the real texture.
        gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
        gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The real texture must be attached again before the group's drawing, or that drawing
        // would go into the copy.
        gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    }
}

void RenderTexture::end() {
    Services* services = Services::getInstance();
    Renderer* renderer = services->getRenderer();
    _endCommand.init(_globalZOrder);
    _endCommand.func = [this] { onEnd(); };
    // Added before popGroup so that the command ends up inside the group; afterwards it would go
    // to the enclosing queue.
    renderer->addCommand(&_endCommand);
    renderer->popGroup();
    // Balances the two pushes in begin; an end without its begin would pop matrices belonging to
    // someone else.
    services->popMatrix(Stack::PROJECTION);
    services->popMatrix(Stack::MODELVIEW);
}

void RenderTexture::onEnd() {
    Services* services = Services::getInstance();
    // Reports both textures as changed, since their pixels were altered through the framebuffer
    // and not by an upload.
    noteTextureContentChanged(_texture->getName());
    if (_textureCopy) noteTextureContentChanged(_textureCopy->getName());
    gl().BindFramebuffer(GL_FRAMEBUFFER, GLuint(_oldFBO));
    // onBegin replaced the viewport with the texture's, so the regular one has to be set again for
    // what is drawn next.
    services->setViewport();
    services->loadMatrix(Stack::PROJECTION, _oldProjMatrix);
    services->loadMatrix(Stack::MODELVIEW, _oldTransMatrix);
}

// ---- clearing -------------------------------------------------------------------

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // The zeros for depth and stencil go unused, because the flags select only the colour buffer.
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                   GLbitfield flags) {
    // Kept in members because onClear runs later; a further call before then would change what the
    // pending clear does.
    _clearColor = Color4F(r, g, b, a);
    _clearDepth = depthValue;
    _clearStencil = stencilValue;
    _clearFlags = flags;
    // begin comes first so that the clear joins the group behind the command that binds the
    // framebuffer. The caller still has to call end.
    begin();
    _beginWithClearCommand.init(_globalZOrder);
    _beginWithClearCommand.func = [this] { onClear(); };
    Services::getInstance()->getRenderer()->addCommand(&_beginWithClearCommand);
}

void RenderTexture::onClear() {
    GLfloat oldColor[4] = {0, 0, 0, 0};
    GLfloat oldDepth = 0;
    GLint oldStencil = 0;
    // Only the clear values that the flags select are read, replaced and afterwards put back, so
    // the rest of the GL state is untouched.
    if (_clearFlags & GL_COLOR_BUFFER_BIT) {
        gl().GetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
        gl().ClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    }
    if (_clearFlags & GL_DEPTH_BUFFER_BIT) {
        gl().GetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
        gl().ClearDepthf(_clearDepth);
    }
    if (_clearFlags & GL_STENCIL_BUFFER_BIT) {
        gl().GetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
        gl().ClearStencil(_clearStencil);
    }
    gl().Clear(_clearFlags);
    if (_clearFlags & GL_COLOR_BUFFER_BIT) gl().ClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
    if (_clearFlags & GL_DEPTH_BUFFER_BIT) gl().ClearDepthf(oldDepth);
    if (_clearFlags & GL_STENCIL_BUFFER_BIT) gl().ClearStencil(oldStencil);
}

// Forms a complete pass of its own, with begin and end around a single clear, so the caller adds
// neither.
void RenderTexture::clearDepth(float depthValue) {
    _clearDepth = depthValue;
    begin();
    _clearDepthCommand.init(_globalZOrder);
    _clearDepthCommand.func = [this] { onClearDepth(); };
    Services::getInstance()->getRenderer()->addCommand(&_clearDepthCommand);
    end();
}

void RenderTexture::onClearDepth() {
    GLfloat oldDepth = 0;
    gl().GetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
    gl().ClearDepthf(_clearDepth);
    gl().Clear(GL_DEPTH_BUFFER_BIT);
    gl().ClearDepthf(oldDepth);
}

// Takes effect immediately on whichever framebuffer is bound, with no command queued, unlike
// clearDepth.
void RenderTexture::clearStencil(int stencilValue) {
    GLint oldStencil = 0;
    gl().GetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
    gl().ClearStencil(stencilValue);
    gl().Clear(GL_STENCIL_BUFFER_BIT);
    gl().ClearStencil(oldStencil);
}

// ---- visiting -------------------------------------------------------------------

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || !isVisitableByVisitingCamera()) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Services* services = Services::getInstance();
    services->pushMatrix(Stack::MODELVIEW);
    services->loadMatrix(Stack::MODELVIEW, _modelViewTransform);
    // Only the sprite is visited here. Other children are reached through draw, which renders them
    // into the texture when automatic drawing is on.
    _sprite->visit(renderer, _modelViewTransform, flags);
    draw(renderer, _modelViewTransform, flags);
    services->popMatrix(Stack::MODELVIEW);
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!_autoDraw) return;
    begin();
    _clearCommand.init(_globalZOrder);
    // Uses the clear values and flags stored last, the same members that beginWithClear fills.
    _clearCommand.func = [this] { onClear(); };
    renderer->addCommand(&_clearCommand);
    sortAllChildren();
    for (Node* child : _children) {
        // The sprite displays this very texture, and drawing it here would read from the texture
        // while writing to it.
        if (child != _sprite) child->visit(renderer, transform, flags);
    }
    end();
}

// ---- reading and saving ---------------------------------------------------------

bool RenderTexture::saveToFile(const std::string& filename, bool isRGBA, const SaveCallback& callback) {
    std::string lower = filename;
    // Lower case is used only for the extension test, so "Shot.PNG" counts as PNG but keeps its
    // spelling on disk. The unsigned char parameter matters, as tolower is undefined for negative
    // values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.find(".png") != std::string::npos) return saveToFile(filename, Image::Format::PNG, isRGBA, callback);
    // Names without ".png" are saved without alpha, whatever isRGBA says.
    return saveToFile(filename, Image::Format::JPG, false, callback);
}

bool RenderTexture::saveToFile(const std::string& filename, Image::Format /*format*/, bool isRGBA,
                               const SaveCallback& callback) {
    // There is one callback and one command per object, so a second request made before the first
    // has run replaces both.
    _saveFileCallback = callback;
    const std::string fullPath = FileUtils::getInstance()->getWritablePath() + filename;
    _saveToFileCommand.init(_globalZOrder);
    // The path is captured by value because the local string is gone when the command runs.
    _saveToFileCommand.func = [this, fullPath, isRGBA] { onSaveToFile(fullPath, isRGBA); };
    Services::getInstance()->getRenderer()->addCommand(&_saveToFileCommand);
    // Means only that the save was queued; a failure to write shows up later, in the log.
    return true;
}

void RenderTexture::onSaveToFile(const std::string& fullPath, bool isRGBA) {
    Image* image = newImage(true);
    if (image) {
        if (!image->saveToFile(fullPath, !isRGBA)) log("RenderTexture: could not save \"%s\"", fullPath.c_str());
    }
    // Runs whether or not the file was written, so being called is no proof of success.
    if (_saveFileCallback) _saveFileCallback(this, fullPath);
    if (image) image->release();
}

// Reads the texture back as RGBA and returns an image the caller must release. The result is null
// only when there is no texture; if the buffer cannot be allocated, the image comes back without
// pixels.
Image* RenderTexture::newImage(bool flip) {
    if (_texture == nullptr) return nullptr;
    const Size size = _texture->getContentSizeInPixels();
    const int W = int(size.width);
    const int H = int(size.height);
    auto* image = new Image();
    // Widened to size_t before multiplying, so a large texture does not overflow int. At 4 bytes a
    // pixel, 256 x 128 needs 131072 bytes.
    const size_t bytes = size_t(W) * size_t(H) * 4;
    // One buffer for the pixels as read; the image keeps its own copy, whose
    // rows are turned in place.
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (pixels == nullptr) return image;

    GLint oldFBO = 0;
    gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    gl().BindFramebuffer(GL_FRAMEBUFFER, _FBO);
    // Performs the same switch through the copy as onBegin, with the real texture attached again
    // before its pixels are read.
    if (_textureCopy) {
        gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
        gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    }
    // Rows are packed without padding, which is the layout that the byte count above and the row
    // length passed to reverseRows rely on.
    gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl().ReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Puts back the caller's framebuffer, since this can run in the middle of other rendering.
    gl().BindFramebuffer(GL_FRAMEBUFFER, GLuint(oldFBO));

    const bool made = image->initWithRawData(pixels, ssize_t(bytes), W, H, 8);
    std::free(pixels);
    // ReadPixels delivers the bottom row first; turning the rows gives the top-down order that
    // image files use. It is done only if the image accepted the data.
    if (made && flip) reverseRows(image->getData(), size_t(W) * 4, size_t(H));
    return image;
}

}  // namespace ge
