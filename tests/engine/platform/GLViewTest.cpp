// The GL view: scales and viewport under the resolution policies, GL state
// in design points, and the touch table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/Touch.h"
#include "gl/GLFunctions.h"
#include "platform/GLView.h"
#include "support/GLTestContext.h"
#include "support/FrameTestSupport.h"

namespace ge::test {
namespace {

// A GL view over the test's GL context.
using TestGLView = PlainGLView;

class GLViewTest : public GLTestContext {
protected:
    void SetUp() override {
        GLTestContext::SetUp();
        director = Director::getInstance();
    }
    // The director ends, runs one more loop and the pool is cleared while the GL context still
    // exists. The base class comes last, so whatever these steps release can still use the
    // context.
    void TearDown() override {
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        GLTestContext::TearDown();
    }
    // Each call gives the director a new view, so one test can go through several window sizes.
    // The design size is fixed at 1022 x 1363, and the worked numbers below rest on it.
    GLView* attach(float width, float height, ResolutionPolicy policy) {
        TestGLView* view = TestGLView::create(width, height);
        director->setOpenGLView(view);
        view->setDesignResolutionSize(1022, 1363, policy);
        return view;
    }
    Director* director = nullptr;
};

// The larger ratio is the scale: 1136 / 1363 = 0.8335 against 640 / 1022 = 0.6262. The design is
// then 1022 x 0.8335 = 851.8 pixels wide, and (640 - 851.8) / 2 = -105.9 is cut off at each side,
// or 105.9 / 0.8335 = 127.1 points.
TEST_F(GLViewTest, NoBorderWorkedCase) {
    GLView* view = attach(640, 1136, ResolutionPolicy::NO_BORDER);
    EXPECT_NEAR(view->getScaleX(), 0.8335f, 1e-4f);
    EXPECT_EQ(view->getScaleX(), view->getScaleY());
    EXPECT_NEAR(view->getViewPortRect().origin.x, -105.9f, 0.05f);
    EXPECT_NEAR(view->getViewPortRect().size.width, 851.8f, 0.05f);
    EXPECT_NEAR(view->getViewPortRect().size.height, 1136.0f, 0.01f);
    EXPECT_NEAR(view->getVisibleSize().width, 767.89f, 0.01f);  // 640 / (1136 / 1363)
    EXPECT_NEAR(view->getVisibleSize().height, 1363.0f, 0.01f);
    EXPECT_NEAR(view->getVisibleOrigin().x, 127.1f, 0.05f);
    EXPECT_NEAR(view->getVisibleRect().origin.y, 0.0f, 0.01f);

    // The director's window (and with it the GL viewport) follows.
    EXPECT_EQ(director->getWinSize().width, 1022.0f);
    view->setViewPortInPoints(0, 0, 1022, 1363);
    GLint viewport[4];
    gl().GetIntegerv(GL_VIEWPORT, viewport);
    // Fractions are cut towards zero: -105.9 becomes -105 and 851.8 becomes 851.
    EXPECT_EQ(viewport[0], -105);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 851);
    EXPECT_EQ(viewport[3], 1136);
}

// The smaller ratio is the scale here, 0.6262 against 960 / 1363 = 0.7043, and (960 - 853.54) / 2
// = 53.2 pixels stay free above and below.
TEST_F(GLViewTest, ShowAllAndFixedSides) {
    GLView* view = attach(640, 960, ResolutionPolicy::SHOW_ALL);
    EXPECT_NEAR(view->getScaleX(), 0.6262f, 1e-4f);
    EXPECT_NEAR(view->getViewPortRect().origin.y, 53.2f, 0.05f);
    EXPECT_NEAR(view->getViewPortRect().size.height, 853.54f, 0.01f);  // 1363 x 640 / 1022
    EXPECT_EQ(view->getVisibleSize().width, 1022.0f);
    EXPECT_EQ(view->getVisibleOrigin().x, 0.0f);

    // The height sets the scale, 1024 / 1363 = 0.7513. The design width becomes 768 / 0.7513 =
    // 1022.25, rounded up to 1023.
    view = attach(768, 1024, ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_NEAR(view->getScaleX(), 0.7513f, 1e-4f);
    EXPECT_EQ(view->getDesignResolutionSize().width, 1023.0f);
    EXPECT_EQ(director->getWinSize().width, 1023.0f);

    // The width sets the scale, and the design height 1024 / 0.7515 = 1362.7 is rounded up to
    // 1363.
    view = attach(768, 1024, ResolutionPolicy::FIXED_WIDTH);
    EXPECT_NEAR(view->getScaleY(), 768.0f / 1022.0f, 1e-6f);
    EXPECT_EQ(view->getDesignResolutionSize().height, 1363.0f);
}

TEST_F(GLViewTest, ADesignSizeWithAZeroSideChangesNothing) {
    GLView* view = attach(640, 1136, ResolutionPolicy::NO_BORDER);
    const Rect before = view->getViewPortRect();
    // One zero side is enough to refuse the whole call, including the policy passed with it.
    view->setDesignResolutionSize(0, 500, ResolutionPolicy::SHOW_ALL);
    view->setDesignResolutionSize(500, 0, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::NO_BORDER);
    EXPECT_TRUE(view->getViewPortRect().equals(before));
    EXPECT_EQ(view->getDesignResolutionSize().width, 1022.0f);
}

TEST_F(GLViewTest, ScissorRoundTripsThroughDesignPoints) {
    GLView* view = attach(640, 960, ResolutionPolicy::SHOW_ALL);
    gl().Enable(GL_SCISSOR_TEST);
    // One pixel is 1 / 0.6262 = 1.597 points, hence the tolerance of 1.6 below. The lower edge
    // falls at 200 x 0.6262 + 53.2 = 178.5 pixels, so it cannot come back exactly.
    view->setScissorInPoints(100, 200, 300, 400);
    EXPECT_TRUE(view->isScissorEnabled());
    const Rect box = view->getScissorRect();
    // Whole pixels in between: within one pixel's worth of points.
    EXPECT_NEAR(box.origin.x, 100, 1.6f);
    EXPECT_NEAR(box.origin.y, 200, 1.6f);
    EXPECT_NEAR(box.size.width, 300, 1.6f);
    EXPECT_NEAR(box.size.height, 400, 1.6f);
    gl().Disable(GL_SCISSOR_TEST);
    EXPECT_FALSE(view->isScissorEnabled());
}

// Every batch that reaches the scene: its code and the touch ids in it.
class BatchRecorder {
public:
    BatchRecorder() {
        _listener = EventListenerTouchAllAtOnce::create();
        // Makes one handler for each kind of event, with its letter captured. Ids are joined
        // without a separator, so "b10" alone could mean id ten or ids 1 and 0.
        auto record = [this](char code) {
            return [this, code](const std::vector<Touch*>& touches, Event*) {
                std::string batch(1, code);
                for (Touch* t : touches) batch += std::to_string(t->getId());
                batches.push_back(batch);
            };
        };
        _listener->onTouchesBegan = record('b');
        _listener->onTouchesMoved = record('m');
        _listener->onTouchesEnded = record('e');
        _listener->onTouchesCancelled = record('c');
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_listener, 1);
    }
    // The handlers hold this, so the listener has to go before the recorder does. As a local, the
    // recorder is gone before TearDown() ends the director.
    ~BatchRecorder() { Director::getInstance()->getEventDispatcher()->removeEventListener(_listener); }
    std::vector<std::string> batches;

private:
    EventListenerTouchAllAtOnce* _listener;
};

// Touches by platform identifier, all at (10, 20) pixels.
void touches(void (GLView::*handle)(int, intptr_t[], float[], float[]), GLView* view, std::vector<intptr_t> ids) {
    std::vector<float> xs(ids.size(), 10.0f), ys(ids.size(), 20.0f);
    (view->*handle)(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
}

TEST_F(GLViewTest, TouchSlotsAreLimitedReusedAndNotDoubled) {
    GLView* view = attach(1022, 1363, ResolutionPolicy::EXACT_FIT);
    BatchRecorder recorder;

    // Fifteen slots; the sixteenth touch gets nothing, now or later.
    std::vector<intptr_t> ids;
    // Sixteen identifiers, 100 to 115: the first fifteen get ids 0 to 14 in order, and 115 gets
    // none.
    for (intptr_t id = 100; id < 116; ++id) ids.push_back(id);
    touches(&GLView::handleTouchesBegin, view, ids);
    ASSERT_EQ(recorder.batches.size(), 1u);
    EXPECT_EQ(recorder.batches[0], "b01234567891011121314");
    touches(&GLView::handleTouchesMove, view, {115});
    touches(&GLView::handleTouchesEnd, view, {115});
    EXPECT_EQ(recorder.batches.size(), 1u);

    // A repeated began is skipped; a slot freed is the next one taken.
    touches(&GLView::handleTouchesBegin, view, {103});
    // Identifiers 100 and 103 hold ids 0 and 3. The lowest free id goes first, so 200 gets 0 and
    // 201 gets 3. The repeated began above makes no batch, which leaves three in all.
    touches(&GLView::handleTouchesEnd, view, {100, 103});
    touches(&GLView::handleTouchesBegin, view, {200, 201});
    EXPECT_EQ(recorder.batches.size(), 3u);
    EXPECT_EQ(recorder.batches[1], "e03");
    EXPECT_EQ(recorder.batches[2], "b03");

    // Unknown identifiers are ignored.
    touches(&GLView::handleTouchesCancel, view, {999});
    EXPECT_EQ(recorder.batches.size(), 3u);

    // The fifteen touches still down are 101, 102, 104 to 114, 200 and 201; cancelling them frees
    // every slot.
    std::vector<intptr_t> all = {101, 102, 200, 201};
    for (intptr_t id = 104; id < 115; ++id) all.push_back(id);
    touches(&GLView::handleTouchesCancel, view, all);
    EXPECT_EQ(recorder.batches.back().substr(0, 1), "c");
}

TEST_F(GLViewTest, TwoFingersFirstLiftedThirdGetsIdZero) {
    GLView* view = attach(1022, 1363, ResolutionPolicy::EXACT_FIT);
    BatchRecorder recorder;
    touches(&GLView::handleTouchesBegin, view, {1});
    touches(&GLView::handleTouchesBegin, view, {2});
    touches(&GLView::handleTouchesEnd, view, {1});
    touches(&GLView::handleTouchesBegin, view, {3});
    touches(&GLView::handleTouchesCancel, view, {2, 3});
    // "c10" is ids 1 and 0 in the order passed: identifier 2 holds id 1, and 3 took the id 0 that
    // 1 gave back.
    EXPECT_EQ(recorder.batches, (std::vector<std::string>{"b0", "b1", "e0", "b0", "c10"}));
}

}  // namespace
}  // namespace ge::test
