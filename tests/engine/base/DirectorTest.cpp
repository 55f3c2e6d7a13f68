// The director's time step, matrix stacks, projection and point conversion.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "base/Console.h"
#include "base/Services.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "base/EventCustom.h"
#include "scene/EventDispatcher.h"
#include "math/Vec4.h"
#include "renderer/FrameSurface.h"
#include "scene/Node.h"
#include "renderer/Renderer.h"
#include "support/FrameTestSupport.h"
#include "support/RendererTestAccess.h"

namespace ge::test {
namespace {

using Stack = Director::MatrixStackType;

Mat4 translation(float x, float y, float z) {
    Mat4 m;
    m.translate(x, y, z);
    return m;
}

// The tolerance is absolute for each element, so a translation of 1000 is held as tightly as a
// diagonal entry of 1. A mismatch does not stop the loop, and the message gives the index into m.
void expectMatrixNear(const Mat4& actual, const Mat4& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

// ---- time step -------------------------------------------------------------

struct StepCase {
    // Becomes the generated test name, so it has to be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    ClockTime then;
    ClockTime now;
    float expected;

    // GoogleTest finds this through the argument's type and prints the name for a failing case
    // instead of the raw bytes of the struct.
    friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
};

class DirectorStepTest : public DirectorTest, public ::testing::WithParamInterface<StepCase> {};

// Two passes are needed: the first only fixes the starting time, the second measures from it. The
// clock is set by hand before each, so the step depends on nothing but the two times of the case.
TEST_P(DirectorStepTest, StepIsSecondsPlusMicrosecondsInSinglePrecision) {
    const StepCase& c = GetParam();
    clock.now = c.then;
    director->startAnimation();
    director->mainLoop();  // the zero step records `then`
    clock.now = c.now;
    director->mainLoop();
    // Near 120.5 neighbouring floats lie about 7.6e-6 apart, so with this tolerance the long stall
    // has to come out exact. It can, since 120.5 and 0.015625 (1/64) both have exact float values.
    EXPECT_NEAR(director->getDeltaTime(), c.expected, 1e-7f);
}

// Times are {seconds, microseconds}. AcrossASecond has a negative microsecond part: 1 s + (100 -
// 999900) us = 200 us = 0.0002 s. BackwardsIsZero goes from 5.0005 s to 4.9 s, and the difference
// of -0.1005 s is raised to 0 rather than handed on as a negative step.
INSTANTIATE_TEST_SUITE_P(
    Clock, DirectorStepTest,
    ::testing::Values(StepCase{"WithinASecond", {5, 100}, {5, 15725}, 0.015625f},
                      StepCase{"AcrossASecond", {5, 999900}, {6, 100}, 0.0002f},
                      StepCase{"LongStallHasNoCap", {5, 0}, {125, 500000}, 120.5f},
                      StepCase{"BackwardsIsZero", {5, 500}, {4, 900000}, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectorTest, ClockErrorGivesAZeroStepAndKeepsTheLastUpdate) {
    attachView(100, 100);
    director->startAnimation();
    pass();
    pass();
    // Two passes but one frame: the first pass after startAnimation has a zero step, and a zero
    // step draws nothing.
    EXPECT_EQ(director->getTotalFrames(), 1u);

    clock.failing = true;
    pass();
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    EXPECT_EQ(director->getTotalFrames(), 1u);  // nothing drawn

    clock.failing = false;
    pass();
    // The failed reading left the last update time where it was, so this step spans the failed
    // pass and the present one: 2 * 0.015625 = 0.03125 s. Time that passes during a clock error is
    // caught up, not lost.
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 2 * 0.015625f);
    EXPECT_EQ(director->getTotalFrames(), 2u);
}

TEST_F(DirectorTest, SecondsPerFrameMeasuresTheFrameAndIsSmoothed) {
    FakeGLView* view = attachView(100, 100);
    // The clock has to move inside the swap, while the frame is being measured; time added between
    // passes would count towards the step instead.
    view->onSwap = [this] { clock.advanceMicroseconds(2000); };  // 2 ms of work per frame
    director->setDisplayStats(true);
    director->startAnimation();
    pass();
    pass();
    const float first = director->getSecondsPerFrame();
    pass();
    // The new value is a tenth of the latest frame time plus nine tenths of the previous value:
    // with 0.001 before, a 2 ms frame would give 0.0002 + 0.0009 = 0.0011. The previous value is
    // read, not assumed, so the test does not depend on how smoothing starts.
    EXPECT_FLOAT_EQ(director->getSecondsPerFrame(), 0.002f * 0.1f + first * 0.9f);
}

// ---- matrix stacks -----------------------------------------------------------

TEST_F(DirectorTest, MatrixStacksPushPopLoadAndMultiply) {
    for (Stack type : {Stack::MODELVIEW, Stack::PROJECTION, Stack::TEXTURE}) {
        SCOPED_TRACE(static_cast<int>(type));
        // Starts from a known top, because attaching a view or setting a projection may have left
        // other matrices on the stacks.
        director->loadIdentityMatrix(type);
        director->loadMatrix(type, translation(1, 2, 3));
        director->pushMatrix(type);
        expectMatrixNear(director->getMatrix(type), translation(1, 2, 3));
        // Only the pushed copy is multiplied (1 + 10 = 11 in x), so the pop below has to bring the
        // untouched matrix back.
        director->multiplyMatrix(type, translation(10, 0, 0));
        expectMatrixNear(director->getMatrix(type), translation(11, 2, 3));
        director->popMatrix(type);
        expectMatrixNear(director->getMatrix(type), translation(1, 2, 3));
        // The last matrix of a stack is never popped.
        director->popMatrix(type);
        expectMatrixNear(director->getMatrix(type), translation(1, 2, 3));
    }
    // Each stack is its own.
    expectMatrixNear(director->getMatrix(Stack::MODELVIEW), translation(1, 2, 3));
    // Only the texture stack gets a new value here, while the other two keep (1, 2, 3). The checks
    // below can therefore tell the stacks apart, and a write through the unknown type would show
    // up in one of them.
    director->loadMatrix(Stack::TEXTURE, translation(0, 0, 7));
    expectMatrixNear(director->getMatrix(Stack::PROJECTION), translation(1, 2, 3));

    // An unknown type changes nothing and reads the model-view top.
    const auto bogus = static_cast<Stack>(5);
    director->pushMatrix(bogus);
    director->loadMatrix(bogus, translation(9, 9, 9));
    director->multiplyMatrix(bogus, translation(9, 9, 9));
    director->loadIdentityMatrix(bogus);
    director->popMatrix(bogus);
    expectMatrixNear(director->getMatrix(bogus), translation(1, 2, 3));
    expectMatrixNear(director->getMatrix(Stack::TEXTURE), translation(0, 0, 7));

    director->resetMatrixStack();
    expectMatrixNear(director->getMatrix(Stack::TEXTURE), Mat4::IDENTITY);
}

// ---- projection ---------------------------------------------------------------

class DirectorProjectionTest : public DirectorTest {
protected:
    // The base set-up comes first because it provides the director. The listener is added after
    // the view is attached, so whatever attaching does to the projection is not counted and
    // projectionEvents holds only the changes a test makes.
    void SetUp() override {
        DirectorTest::SetUp();
        view = attachView(kWidth, kHeight);
        director->getEventDispatcher()->addCustomEventListener(
            Director::EVENT_PROJECTION_CHANGED, [this](EventCustom* event) {
                EXPECT_EQ(event->getUserData(), director);
                ++projectionEvents;
            });
    }

    // A scene point through the projection and model-view tops, as
    // normalised device coordinates.
    Vec4 toDevice(float x, float y, float z) const {
        Mat4 clip;
        director->getGLToClipTransform(&clip);
        Vec4 p;
        clip.transformVector(Vec4(x, y, z, 1), &p);
        // The perspective divide: a visible point ends up within -1 to 1 on each axis. Under the
        // 2D projection w is 1 and the divide changes nothing.
        return Vec4(p.x / p.w, p.y / p.w, p.z / p.w, 1);
    }

    static constexpr float kWidth = 1022;
    static constexpr float kHeight = 1363;
    FakeGLView* view = nullptr;
    int projectionEvents = 0;
};

TEST_F(DirectorProjectionTest, ThreeDimensionalKeepsDepthZeroAtItsDesignPosition) {
    director->setProjection(Director::Projection::_3D);
    EXPECT_EQ(projectionEvents, 1);
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    // 1363 / 1.1566 = 1178.45.
    EXPECT_NEAR(director->getZEye(), 1178.45f, 0.01f);
    expectMatrixNear(director->getMatrix(Stack::MODELVIEW), Mat4::IDENTITY);
    EXPECT_TRUE(view->viewport.equals(Rect(0, 0, kWidth, kHeight)));

    // The eye distance h / 1.1566 is a little short of the exact
    // h / (2 tan 30 degrees) = h / 1.1547, so depth 0 lands within 0.17% of
    // its design position (about one point at the edges of this window).
    for (Vec2 p : {Vec2(0, 0), Vec2(kWidth, kHeight), Vec2(300, 1000), Vec2(kWidth / 2, kHeight / 2)}) {
        Vec4 d = toDevice(p.x, p.y, 0);
        // Maps 0..size linearly to -1..1; x = 300 of 1022 gives 600 / 1022 - 1 = -0.413.
        const float ex = 2 * p.x / kWidth - 1, ey = 2 * p.y / kHeight - 1;
        // The error grows in proportion to the distance from the centre, and so does the
        // allowance. The added 1e-6 covers rounding at the centre itself, where the proportional
        // part is 0.
        EXPECT_NEAR(d.x, ex, 0.0017f * std::fabs(ex) + 1e-6f);
        EXPECT_NEAR(d.y, ey, 0.0017f * std::fabs(ey) + 1e-6f);
    }
    // A point nearer the eye spreads away from the centre.
    EXPECT_GT(toDevice(kWidth, kHeight / 2, 100).x, 1.0f);
    // The far plane is zEye + h / 2 behind the eye.
    EXPECT_NEAR(toDevice(kWidth / 2, kHeight / 2, -kHeight / 2).z, 1.0f, 1e-4f);
}

TEST_F(DirectorProjectionTest, TwoDimensionalIsTheOrthographicWindowVolume) {
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);
    Mat4 expected;
    Mat4::createOrthographicOffCenter(0, kWidth, 0, kHeight, -1024, 1024, &expected);
    expectMatrixNear(director->getMatrix(Stack::PROJECTION), expected);
    // A near distance of -1024 puts the near plane at z = +1024, so the highest z maps to device
    // depth -1, the nearest.
    Vec4 corner = toDevice(kWidth, kHeight, 1024);
    EXPECT_NEAR(corner.x, 1, 1e-6f);
    EXPECT_NEAR(corner.y, 1, 1e-6f);
    EXPECT_NEAR(corner.z, -1, 1e-6f);
}

TEST_F(DirectorProjectionTest, CustomLeavesTheStacksButStillTells) {
    director->setProjection(Director::Projection::_2D);
    // A model-view matrix other than the identity, so that a reset by the custom projection would
    // be noticed.
    director->loadMatrix(Stack::MODELVIEW, translation(5, 0, 0));
    const Mat4 projection = director->getMatrix(Stack::PROJECTION);
    director->setProjection(Director::Projection::CUSTOM);
    // One event for 2D and one for CUSTOM: listeners hear of the change even though the director
    // touches no matrix.
    EXPECT_EQ(projectionEvents, 2);
    EXPECT_EQ(director->getProjection(), Director::Projection::CUSTOM);
    expectMatrixNear(director->getMatrix(Stack::PROJECTION), projection);
    expectMatrixNear(director->getMatrix(Stack::MODELVIEW), translation(5, 0, 0));
}

TEST_F(DirectorProjectionTest, ConvertToGLFlipsTheViewCornersUnderBothProjections) {
    // Exact under 2D; under 3D within the eye distance's 0.17% (see above).
    struct Case {
        Director::Projection projection;
        float tolerance;
    };
    // The 3D tolerance follows from the eye distance: 0.17% of half the height is 0.0017 * 681.5 =
    // 1.16 points, rounded up to 1.2.
    for (Case c : {Case{Director::Projection::_2D, 0.01f}, Case{Director::Projection::_3D, 1.2f}}) {
        SCOPED_TRACE(static_cast<int>(c.projection));
        director->setProjection(c.projection);
        Vec2 topLeft = director->convertToGL(Vec2(0, 0));
        EXPECT_NEAR(topLeft.x, 0, c.tolerance);
        EXPECT_NEAR(topLeft.y, kHeight, c.tolerance);
        Vec2 bottomRight = director->convertToGL(Vec2(kWidth, kHeight));
        EXPECT_NEAR(bottomRight.x, kWidth, c.tolerance);
        EXPECT_NEAR(bottomRight.y, 0, c.tolerance);
        Vec2 centre = director->convertToGL(Vec2(kWidth / 2, kHeight / 2));
        // The 3D error vanishes at the centre, so the tight tolerance holds under both
        // projections.
        EXPECT_NEAR(centre.x, kWidth / 2, 0.01f);
        EXPECT_NEAR(centre.y, kHeight / 2, 0.01f);
        // View points count y downwards and scene points upwards: y = 300 becomes 1363 - 300 =
        // 1063.
        Vec2 inside = director->convertToGL(Vec2(100, 300));
        EXPECT_NEAR(inside.x, 100, c.tolerance);
        EXPECT_NEAR(inside.y, kHeight - 300, c.tolerance);
    }
}

// ---- GL view and services -------------------------------------------------------

TEST_F(DirectorTest, AttachingTheViewSetsWindowProjectionAndEnablesEvents) {
    EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
    EXPECT_EQ(director->getVisibleSize().width, 0.0f);
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);  // the default

    FakeGLView* view = attachView(640, 480);
    EXPECT_EQ(director->getOpenGLView(), view);
    EXPECT_EQ(view->getReferenceCount(), 2u);  // the pool's and the director's
    EXPECT_TRUE(director->getWinSize().equals(Size(640, 480)));
    EXPECT_TRUE(director->getWinSizeInPixels().equals(Size(640, 480)));
    EXPECT_TRUE(director->getVisibleSize().equals(Size(640, 480)));
    EXPECT_TRUE(view->viewport.equals(Rect(0, 0, 640, 480)));
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(RendererTestAccess::isGLViewAssigned(*director->getRenderer()));
    EXPECT_NEAR(director->getZEye(), 480 / 1.1566f, 1e-3f);

    // The same view again changes nothing.
    view->viewport = Rect::ZERO;
    director->setOpenGLView(view);
    EXPECT_EQ(view->getReferenceCount(), 2u);
    EXPECT_TRUE(view->viewport.equals(Rect::ZERO));
}

// The areas below the director reach it through its services: the same
// object, the view as the renderer's surface while it is attached, and a new
// director made on first use once the last one ended.
TEST_F(DirectorTest, TheAreasBelowReachTheDirectorThroughItsServices) {
    Services* services = Services::getInstance();
    EXPECT_EQ(services, director);
    EXPECT_EQ(services->getFrameSurface(), nullptr);
    FakeGLView* view = attachView(320, 240);
    // The cast makes the comparison one between FrameSurface pointers, which is what the service
    // returns.
    EXPECT_EQ(services->getFrameSurface(), static_cast<FrameSurface*>(view));
    Touch touch;
    touch.setTouchInfo(0, 10, 20);
    EXPECT_TRUE(touch.getLocation().equals(director->convertToGL(Vec2(10, 20))));

    endDirector(director);
    EXPECT_EQ(Services::getInstanceIfCreated(), nullptr);
    // Creating a node asks the services for a scheduler, and that first request makes the new
    // director.
    Node* node = Node::create();
    // The fixture's pointer still names the ended director, so it has to be replaced before
    // anything uses it again.
    director = Director::getInstanceIfCreated();
    ASSERT_NE(director, nullptr);
    EXPECT_EQ(node->getScheduler(), director->getScheduler());
    EXPECT_EQ(director->getFrameSurface(), nullptr);
}

// A program whose areas asked for the services before main installed the
// director got plain ones, whose scheduler and dispatcher they hold: the
// director is refused then, with a line that says so, rather than a second
// set serving the areas.
TEST(DirectorInstallTest, IsRefusedOncePlainServicesServe) {
    // The body runs in a child process, so ending the director, clearing the maker and aborting
    // leave the other tests alone. Standard output is pointed at standard error because the death
    // test matches its pattern against the latter. A wrong result exits with 1, which is not the
    // expected SIGABRT and fails the test; the last getInstance() is the call that has to abort.
    EXPECT_EXIT(
        {
            ::dup2(STDERR_FILENO, STDOUT_FILENO);  // the log's lines
            if (Director* director = Director::getInstanceIfCreated()) endDirector(director);
            Services::setMaker(nullptr);  // never installed
            Services* plain = Services::getInstance();
            if (plain == nullptr || Director::install() || Services::getInstance() != plain) std::exit(1);
            Director::getInstance();
        },
        ::testing::KilledBySignal(SIGABRT), "install: refused(.|\n)*no director beside the plain services");
}

TEST_F(DirectorTest, ConsoleLivesWithTheDirectorAndNeverListens) {
    Console* console = director->getConsole();
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(console->isRunning());
    EXPECT_FALSE(console->isForwardingDebugMessages());
    console->log("ignored");
}

TEST_F(DirectorTest, PurgeCachedDataReportsTheTextureCacheOnlyWithAView) {
    testing::internal::CaptureStdout();
    director->purgeCachedData();
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("TextureCache"), std::string::npos);

    attachView(100, 100);
    // Reading the captured text also ended the first capture, so a new one is needed. It starts
    // after the view is attached, since the comparison below is with the whole output.
    testing::internal::CaptureStdout();
    director->purgeCachedData();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n\n\n");
}

}  // namespace
}  // namespace ge::test
