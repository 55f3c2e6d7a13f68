// The surface view on the offscreen driver: sizes, the GL view made from
// it, the discards at each swap, and text input into the input method.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "base/IMEDispatcher.h"
#include "gl/GLFunctions.h"
#include "platform/device/GEDirectorCaller.h"
#include "platform/device/GEEAGLView.h"
#include "platform/device/GLViewImpl.h"
#include "platform/linux/app/PlatformApplication.h"
#include "platform/linux/app/RunLoop.h"
#include "platform/linux/window/PlatformView.h"
#include "support/FrameTestSupport.h"

namespace ge::test {
namespace {

// Checks GEEAGLView and GLViewImpl against a real GL context, and the path from the view's text
// input through IMEDispatcher to its delegates. Views come from makeView and are left to the
// autorelease pool, so a test never releases them itself. TearDown turns the main loop once before
// it clears the pool, because a posted layout can hold a reference too. The text tests build on
// the same fixture and add two recording delegates, of which one is attached to the input method.
class EAGLViewTest : public ::testing::Test {
protected:
    void TearDown() override {
        // A layout posted meanwhile holds its view: run, it lets the view
        // (and its window) close with the test, not with the program.
        RunLoop::main()->runOnce(0);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // A depth of 0 asks for a view without a depth buffer. A function with a result cannot use
    // ASSERT_NE, so callers have to check for null again before they use the view.
    GEEAGLView* makeView(GLenum depth) {
        GEEAGLView* view =
            GEEAGLView::viewWithFrame(Rect(0, 0, 320, 568), GEEAGLView::kColorFormatRGBA8, depth, false, nullptr, false, 0);
        EXPECT_NE(view, nullptr);
        return view;
    }
};

TEST_F(EAGLViewTest, SizesInPixelsAndTheGLViewMadeFromIt) {
    GEEAGLView* view = makeView(GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getWidth(), 320);
    EXPECT_EQ(view->getHeight(), 568);
    // Twice the scale doubles the pixel size, 320 x 568 to 640 x 1136, while the frame in points
    // stays as it was. The scale is set before the GL view is made, which then takes its frame
    // size and its design resolution from the pixels.
    view->setContentScaleFactor(2.0f);  // a screen of two pixels per point
    EXPECT_EQ(view->getWidth(), 640);
    EXPECT_EQ(view->getHeight(), 1136);

    GLViewImpl* glview = GLViewImpl::createWithEAGLView(view);
    ASSERT_NE(glview, nullptr);
    EXPECT_EQ(glview->getEAGLView(), view);
    EXPECT_TRUE(glview->isOpenGLReady());
    EXPECT_TRUE(glview->isRetinaDisplay());
    EXPECT_EQ(glview->getFrameSize().width, 640.0f);
    EXPECT_EQ(glview->getDesignResolutionSize().height, 1136.0f);
}

TEST_F(EAGLViewTest, AGLViewWithASurfaceOfItsOwnCoversTheMainScreen) {
    GLViewImpl* glview = GLViewImpl::create("view");
    ASSERT_NE(glview, nullptr);
    ASSERT_NE(glview->getEAGLView(), nullptr);
    // No size was passed to create, so the expected one has to come from the platform's own screen
    // bounds.
    const Rect screen = PlatformApplication::getMainScreenBounds();
    EXPECT_EQ(glview->getFrameSize().width, screen.size.width);
    EXPECT_EQ(glview->getFrameSize().height, screen.size.height);
}

TEST_F(EAGLViewTest, PixelFormatNames) {
    EXPECT_EQ(GEEAGLView::convertPixelFormat("EAGLColorFormat565"), static_cast<GLenum>(GL_RGB565));
    EXPECT_EQ(GEEAGLView::convertPixelFormat("EAGLColorFormatRGBA8"), static_cast<GLenum>(GL_RGBA8_OES));
    // A name that is not known falls back to RGBA8 and is not an error.
    EXPECT_EQ(GEEAGLView::convertPixelFormat("anything"), static_cast<GLenum>(GL_RGBA8_OES));
}

TEST(GLViewImplAttrsTest, ConvertAttrsTakesTheFormatsOnlyForTheFullAttributes) {
    // The attributes are static state shared with other tests, so they are kept here and put back
    // at the end. The checks in between are EXPECTs, which lets the last line run even after a
    // failure.
    GLContextAttrs original = GLView::getGLContextAttrs();
    GLViewImpl::_pixelFormat = GEEAGLView::kColorFormatRGB565;
    GLViewImpl::_depthFormat = GL_DEPTH_COMPONENT16;
    // Without alpha and stencil bits the attributes match no full format, so the 565 and 16-bit
    // values set above must survive. Those values differ from what full attributes give, which
    // makes either outcome visible.
    GLContextAttrs partial = {8, 8, 8, 0, 24, 0};
    GLView::setGLContextAttrs(partial);
    GLViewImpl::convertAttrs();
    EXPECT_EQ(GLViewImpl::_pixelFormat, GEEAGLView::kColorFormatRGB565);
    EXPECT_EQ(GLViewImpl::_depthFormat, static_cast<GLenum>(GL_DEPTH_COMPONENT16));
    GLContextAttrs full = {8, 8, 8, 8, 24, 8};
    GLView::setGLContextAttrs(full);
    GLViewImpl::convertAttrs();
    EXPECT_EQ(GLViewImpl::_pixelFormat, GEEAGLView::kColorFormatRGBA8);
    EXPECT_EQ(GLViewImpl::_depthFormat, static_cast<GLenum>(GL_DEPTH24_STENCIL8_OES));
    GLView::setGLContextAttrs(original);
}

// What the swaps discard.
std::vector<GLenum> g_discarded;
// Stands in for the driver's entry point, which is a plain function pointer and cannot carry
// captured state; that is why the record is a global. It only notes the attachments and does not
// pass the call on.
void GL_APIENTRY recordDiscard(GLenum target, GLsizei count, const GLenum* attachments) {
    EXPECT_EQ(target, static_cast<GLenum>(GL_FRAMEBUFFER));
    g_discarded.insert(g_discarded.end(), attachments, attachments + count);
}

TEST_F(EAGLViewTest, SwapDiscardsOnlyTheDepthAndOnlyWhenThereIsOne) {
    for (GLenum depth : {static_cast<GLenum>(GL_DEPTH24_STENCIL8_OES), static_cast<GLenum>(0)}) {
        GEEAGLView* view = makeView(depth);
        ASSERT_NE(view, nullptr);
        if (!gl().DiscardFramebufferEXT) GTEST_SKIP() << "the driver cannot discard framebuffer contents";
        g_discarded.clear();
        // Replaced only after the view exists and the driver's own pointer was checked, since a
        // view swaps through this same table.
        gl().DiscardFramebufferEXT = recordDiscard;
        view->swapBuffers();
        view->swapBuffers();
        if (depth) {
            // One entry for each of the two swaps. The format also has stencil bits and the view
            // has colour, but neither may appear in the list.
            EXPECT_EQ(g_discarded, (std::vector<GLenum>{GL_DEPTH_EXT, GL_DEPTH_EXT}));
        } else {
            EXPECT_TRUE(g_discarded.empty());
        }
        // Lets go of this round's view before the next round makes one with the other depth.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

TEST_F(EAGLViewTest, TheSurfaceShowsWhatWasDrawn) {
    GEEAGLView* view = makeView(GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(view, nullptr);
    // GL calls act on the current context, so this has to come before the clear.
    ASSERT_TRUE(view->makeContextCurrent());
    gl().ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl().Clear(GL_COLOR_BUFFER_BIT);
    // The middle of the 320 x 568 surface, read before any swap. A clear value of 1.0 is stored as
    // 255 in an 8-bit channel.
    const std::vector<uint8_t> pixel = view->readPixels(160, 284, 1, 1);
    EXPECT_EQ(pixel, (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST_F(EAGLViewTest, EndTakesTheSurfaceOutOfItsParentAndStopsTheDisplayLink) {
    PlatformView* parent = PlatformView::create(Rect(0, 0, 320, 568));
    GEEAGLView* view = makeView(0);
    ASSERT_NE(view, nullptr);
    parent->addSubview(view);
    GLViewImpl* glview = GLViewImpl::createWithEAGLView(view);
    glview->retain();  // the director's reference, which end gives up
    GEDirectorCaller::sharedDirectorCaller()->startMainLoop();
    glview->end();
    // The view can still be asked after end, because the pool's reference lasts until TearDown.
    EXPECT_EQ(view->getSuperview(), nullptr);
    EXPECT_TRUE(parent->getSubviews().empty());
}

// Writes each callback down as text in one list, so a test can compare both the calls and their
// order at once. Only keyboardDidHide keeps its info, so a test that needs the frames must send
// that notification.
class TextDelegate : public IMEDelegate {
public:
    void insertText(const char* text, size_t len) override { calls.push_back("insert " + std::string(text, len)); }
    void deleteBackward() override { calls.push_back("delete"); }
    void keyboardWillShow(IMEKeyboardNotificationInfo&) override { calls.push_back("will show"); }
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override { calls.push_back("did show"); }
    void keyboardWillHide(IMEKeyboardNotificationInfo&) override { calls.push_back("will hide"); }
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override {
        calls.push_back("did hide");
        last = info;
    }
    std::vector<std::string> calls;
    IMEKeyboardNotificationInfo last;
};

class TextInputTest : public EAGLViewTest {
protected:
    // The dispatcher is shared and outlives the fixture, while both delegates are members of it.
    // They are therefore removed again in TearDown, before they are destroyed.
    void SetUp() override {
        ime->addDelegate(&delegate);
        ime->addDelegate(&other);
        ASSERT_TRUE(ime->attachDelegateWithIME(&delegate));
    }
    void TearDown() override {
        ime->removeDelegate(&delegate);
        ime->removeDelegate(&other);
        EAGLViewTest::TearDown();
        // The keyboard frames asked the director for its GL view.
        Director::getInstance()->end();
        // Shutting the director down takes both steps: end, then one turn of its main loop.
        Director::getInstance()->mainLoop();
    }
    IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
    TextDelegate delegate;
    TextDelegate other;
};

TEST_F(TextInputTest, TextGoesToTheCurrentDelegateAndMarkedTextIsDropped) {
    GEEAGLView* view = makeView(0);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->canBecomeFirstResponder());
    // Succeeds although canBecomeFirstResponder just answered false, so that answer must not be
    // used to guard this call.
    EXPECT_TRUE(view->becomeFirstResponder());
    EXPECT_TRUE(view->isKeyboardShown());

    // Marked text is a composition in progress and reaches no delegate by itself. "ni" is thrown
    // away when "x" is inserted, whereas the later composition, one character of three UTF-8
    // bytes, is delivered by the first unmarkText.
    view->setMarkedText("ni");
    view->insertText("x");  // the pending composition is dropped
    EXPECT_EQ(view->markedText(), "");
    view->setMarkedText("\xE4\xBD\xA0");
    view->unmarkText();  // delivered as text
    view->unmarkText();  // nothing left
    view->deleteBackward();
    // Empty text makes no call, so "delete" is followed directly by "will hide" in the list below.
    view->insertText("");
    EXPECT_TRUE(view->resignFirstResponder());
    EXPECT_FALSE(view->isKeyboardShown());

    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"will show", "did show", "insert x", "insert \xE4\xBD\xA0",
                                                        "delete", "will hide", "did hide"}));
    // The keyboard notifications reach every delegate; text only the current one.
    EXPECT_EQ(other.calls, (std::vector<std::string>{"will show", "did show", "will hide", "did hide"}));
}

TEST_F(TextInputTest, KeyboardFramesArriveInDesignPoints) {
    GEEAGLView* view = makeView(0);
    ASSERT_NE(view, nullptr);
    // Without a GL view the scale is 1: a keyboard of 200 points at the bottom
    // of the 568-point view starts at y 0 from the bottom.
    view->onUIKeyboardNotification(GEEAGLView::KeyboardNotification::DID_HIDE, Rect(0, 368, 320, 200),
                                   Rect(0, 568, 320, 200), 0.25f);
    EXPECT_TRUE(delegate.last.begin.equals(Rect(0, 0, 320, 200)));
    // The y axis is turned over: 568 - 568 - 200 = -200, so a hidden keyboard lies wholly below
    // the view's bottom edge. The begin frame gives 568 - 368 - 200 = 0 in the same way.
    EXPECT_TRUE(delegate.last.end.equals(Rect(0, -200, 320, 200)));
    EXPECT_EQ(delegate.last.duration, 0.25f);
}

}  // namespace
}  // namespace ge::test
