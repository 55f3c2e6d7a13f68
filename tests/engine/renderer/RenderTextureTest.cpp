// Render textures: drawing a scene into the texture, reading it back the
// right way up, showing it through its sprite, saving a PNG that reloads
// equal, clear values kept, a new texture clear, and framebuffers the driver
// cannot draw into.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "renderer/Image.h"
#include "sprites/RenderTexture.h"
#include "scene/LayerColor.h"
#include "sprites/Sprite.h"
#include "support/RenderTestSupport.h"

namespace ge {
namespace {

using test::RGBA;

RGBA imagePixel(const Image& image, int x, int y) {
    const unsigned char* p = image.getData() + (size_t(y) * size_t(image.getWidth()) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

struct ReleaseNode {
    void operator()(Ref* r) const { r->release(); }
};
using RenderTexturePtr = std::unique_ptr<RenderTexture, ReleaseNode>;

// A test view that also sets the GL viewport, as a real view does: the
// render texture's end puts the window's viewport back through the view.
class ViewportGLView : public test::FakeGLView {
public:
    void setViewPortInPoints(float x, float y, float w, float h) override {
        FakeGLView::setViewPortInPoints(x, y, w, h);
        gl().Viewport(GLint(x), GLint(y), GLsizei(w), GLsizei(h));
    }
};

class RenderTextureTest : public test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (HasFatalFailure()) return;
        auto* view = new ViewportGLView();
        view->setFrameSize(kWidth, kHeight);
        view->autorelease();
        director->setOpenGLView(view);
        director->setProjection(Director::Projection::_2D);
    }

    // Clears the 32 x 16 texture to blue and draws a red 8 x 8 layer at its
    // bottom-left corner. The caller holds the render texture.
    RenderTexturePtr drawRedCornerOnBlue() {
        RenderTexture* rt = RenderTexture::create(32, 16);
        EXPECT_NE(rt, nullptr);
        if (!rt) return nullptr;
        rt->retain();
        LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), 8, 8);
        rt->beginWithClear(0, 0, 1, 1);
        layer->visit();
        rt->end();
        pass();
        return RenderTexturePtr(rt);
    }
};

TEST_F(RenderTextureTest, DrawsIntoItsTextureAndReadsBackTopRowFirst) {
    Scene* scene = runScene();
    RenderTexturePtr holder = drawRedCornerOnBlue();
    RenderTexture* rt = holder.get();
    ASSERT_NE(rt, nullptr);

    std::unique_ptr<Image, test::ReleaseImage> flipped(rt->newImage(true));
    ASSERT_EQ(flipped->getWidth(), 32);
    ASSERT_EQ(flipped->getHeight(), 16);
    const RGBA red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    EXPECT_EQ(imagePixel(*flipped, 0, 15), red) << "bottom-left is the last row";
    EXPECT_EQ(imagePixel(*flipped, 7, 8), red);
    EXPECT_EQ(imagePixel(*flipped, 8, 15), blue);
    EXPECT_EQ(imagePixel(*flipped, 0, 7), blue);
    EXPECT_EQ(imagePixel(*flipped, 31, 0), blue);

    std::unique_ptr<Image, test::ReleaseImage> raw(rt->newImage(false));
    EXPECT_EQ(imagePixel(*raw, 0, 0), red) << "unflipped rows are as GL reads them";
    EXPECT_EQ(imagePixel(*raw, 0, 15), blue);

    // Shown through its sprite, the right way up: the sprite spans 16..48 x
    // 24..40 around the node's position (32, 32).
    rt->setPosition(Vec2(32, 32));
    scene->addChild(rt);
    pass();
    EXPECT_EQ(pixelAt(18, 26), red);
    EXPECT_EQ(pixelAt(26, 26), blue);
    EXPECT_EQ(pixelAt(18, 38), blue);
    EXPECT_EQ(pixelAt(46, 38), blue);
}

TEST_F(RenderTextureTest, SavesAPNGThatReloadsEqual) {
    runScene();
    RenderTexturePtr holder = drawRedCornerOnBlue();
    RenderTexture* rt = holder.get();
    ASSERT_NE(rt, nullptr);
    std::string savedPath;
    EXPECT_TRUE(rt->saveToFile("rt_capture.PNG", true, [&](RenderTexture* who, const std::string& path) {
        EXPECT_EQ(who, rt);
        savedPath = path;
    }));
    EXPECT_TRUE(savedPath.empty()) << "the file is written when the frame is drawn";
    pass();
    ASSERT_FALSE(savedPath.empty());

    std::unique_ptr<Image, test::ReleaseImage> expected(rt->newImage(true));
    std::unique_ptr<Image, test::ReleaseImage> reloaded(new Image());
    ASSERT_TRUE(reloaded->initWithImageFile(savedPath));
    EXPECT_EQ(reloaded->getFileType(), Image::Format::PNG);
    ASSERT_EQ(reloaded->getWidth(), 32);
    ASSERT_EQ(reloaded->getHeight(), 16);
    ASSERT_EQ(reloaded->getRenderFormat(), Texture2D::PixelFormat::RGBA8888);
    EXPECT_EQ(test::imageBytes(*reloaded), test::imageBytes(*expected));
    std::remove(savedPath.c_str());
}

TEST_F(RenderTextureTest, ClearKeepsTheOuterClearColour) {
    runScene();
    gl().ClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    GLfloat before[4], after[4];
    gl().GetFloatv(GL_COLOR_CLEAR_VALUE, before);
    RenderTexturePtr holder = drawRedCornerOnBlue();
    RenderTexture* rt = holder.get();
    ASSERT_NE(rt, nullptr);
    gl().GetFloatv(GL_COLOR_CLEAR_VALUE, after);
    EXPECT_EQ(std::vector<GLfloat>(before, before + 4), std::vector<GLfloat>(after, after + 4));
    GLint framebuffer = -1;
    gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_NE(GLuint(framebuffer), rt->getFramebuffer()) << "the frame ends on the window's framebuffer";
}

// A new render texture holds clear black in every texel, also when a clip,
// a write mask and a clear colour are set at its making; those stay set.
TEST_F(RenderTextureTest, StartsClearWhateverStateIsSetAndKeepsThatState) {
    runScene();
    gl().ClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    gl().Enable(GL_SCISSOR_TEST);
    gl().Scissor(0, 0, 4, 4);
    gl().ColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    RenderTexturePtr rt(RenderTexture::create(32, 16));
    ASSERT_NE(rt, nullptr);
    rt->retain();

    GLfloat color[4];
    GLboolean mask[4];
    gl().GetFloatv(GL_COLOR_CLEAR_VALUE, color);
    gl().GetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(std::vector<GLfloat>(color, color + 4), (std::vector<GLfloat>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(std::vector<GLboolean>(mask, mask + 4), (std::vector<GLboolean>{GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE}));
    EXPECT_EQ(gl().IsEnabled(GL_SCISSOR_TEST), GL_TRUE);
    gl().Disable(GL_SCISSOR_TEST);
    gl().ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    std::unique_ptr<Image, test::ReleaseImage> image(rt->newImage(true));
    ASSERT_NE(image, nullptr);
    const size_t bytes = size_t(image->getWidth()) * size_t(image->getHeight()) * 4;
    ASSERT_EQ(bytes, size_t(32 * 16 * 4));
    EXPECT_EQ(std::vector<unsigned char>(image->getData(), image->getData() + bytes), std::vector<unsigned char>(bytes, 0));
}

// Formats that cannot be drawn into make an incomplete framebuffer: the
// render texture refuses them instead of drawing nothing.
TEST_F(RenderTextureTest, IncompleteFramebufferFailsCleanly) {
    GLint before = -1;
    gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
    for (auto format : {Texture2D::PixelFormat::A8, Texture2D::PixelFormat::I8, Texture2D::PixelFormat::AI88}) {
        SCOPED_TRACE(int(format));
        EXPECT_EQ(RenderTexture::create(8, 8, format, 0), nullptr);
        GLint now = -1;
        gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &now);
        EXPECT_EQ(now, before);
    }
    EXPECT_EQ(RenderTexture::create(0, 8), nullptr);
    RenderTexture* ok = RenderTexture::create(8, 8, Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getSprite()->getTexture()->getReferenceCount(), 1u) << "the sprite holds the texture";
}

}  // namespace
}  // namespace ge
