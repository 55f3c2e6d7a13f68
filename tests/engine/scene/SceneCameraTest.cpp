// Scenes render once per camera (other cameras first, the default camera
// last); cameras follow the director's projection and their own place.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "director/Director.h"
#include "math/Vec4.h"
#include "renderer/Renderer.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "support/FrameTestSupport.h"
#include "support/RendererTestAccess.h"

namespace ge::test {
namespace {

using Stack = Director::MatrixStackType;

// Compares all sixteen elements and reports each mismatch with its index, so a failure shows which
// part of the matrix differs. A tolerance of 0 demands equal values, for matrices that should be
// restored or left untouched.
void expectMatrixNear(const Mat4& actual, const Mat4& expected, float tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

// Records, for every draw, the visiting camera, the render passes made so far
// and the projection in force.
class DrawProbe : public Node {
public:
    // One entry per visit. The camera and the projection hold only while that camera renders, so
    // they are captured during the draw and checked afterwards.
    struct Draw {
        Camera* camera;
        std::size_t passesBefore;
        Mat4 projection;
    };

    // The mask decides which cameras visit the probe: with 1 | 2 | 4 it is drawn for flags 1, 2
    // and 4, with 2 for flag 2 alone.
    static DrawProbe* create(Renderer* renderer, unsigned short mask) {
        auto* probe = new DrawProbe(renderer);
        probe->setCameraMask(mask);
        probe->autorelease();
        return probe;
    }

    // Issues no drawing of its own. The pass count comes from the renderer given at creation, so
    // that must be the one the scene renders with.
    void draw(Renderer*, const Mat4&, uint32_t) override {
        draws.push_back({Camera::visitingCamera, RendererTestAccess::renderPasses(*_renderer),
                         Director::getInstance()->getMatrix(Stack::PROJECTION)});
    }

    std::vector<Draw> draws;

private:
    explicit DrawProbe(Renderer* renderer) : _renderer(renderer) {}
    Renderer* _renderer;
};

// Gives the camera a flag of its own, so that it does not compete with the scene's default camera
// for the default role.
Camera* cameraWithFlag(unsigned short flag) {
    Camera* camera = Camera::create();
    camera->setCameraFlag(flag);
    return camera;
}

class SceneCameraTest : public DirectorTest {
protected:
    // The view is attached before a test makes its scene, because the scene's size and its
    // camera's projection are expected to match these dimensions.
    void SetUp() override {
        DirectorTest::SetUp();
        attachView(kWidth, kHeight);
    }

    // Width and height differ, so a projection or content size with its sides swapped would fail.
    static constexpr float kWidth = 1022;
    static constexpr float kHeight = 1363;
    Renderer renderer;
};

TEST_F(SceneCameraTest, OtherCamerasFirstThenTheDefaultEachWithItsOwnRender) {
    Scene* scene = Scene::create();
    Camera* second = cameraWithFlag(2);
    Camera* fourth = cameraWithFlag(4);
    // The flag-4 camera goes in first, so the expected order tells insertion order apart from
    // order by flag value.
    scene->addChild(fourth);
    scene->addChild(second);
    // Seen by every camera, and by the flag-2 camera only.
    DrawProbe* everywhere = DrawProbe::create(&renderer, 1 | 2 | 4);
    DrawProbe* secondOnly = DrawProbe::create(&renderer, 2);
    scene->addChild(everywhere);
    scene->addChild(secondOnly);
    scene->onEnter();
    // The scene's own camera registers first, yet it renders last: the list order is not the
    // render order.
    ASSERT_EQ(scene->getCameras(), (std::vector<Camera*>{scene->getDefaultCamera(), fourth, second}));

    const Mat4 projectionBefore = director->getMatrix(Stack::PROJECTION);
    scene->render(&renderer);

    // A fatal check, since the loop below indexes three entries.
    ASSERT_EQ(everywhere->draws.size(), 3u);
    const Camera* order[] = {fourth, second, scene->getDefaultCamera()};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(everywhere->draws[i].camera, order[i]);
        EXPECT_EQ(everywhere->draws[i].passesBefore, i);  // one render after each pass
        expectMatrixNear(everywhere->draws[i].projection, order[i]->getViewProjectionMatrix(), 1e-6f);
    }
    ASSERT_EQ(secondOnly->draws.size(), 1u);
    EXPECT_EQ(secondOnly->draws[0].camera, second);

    // The probes' draws see 0, 1 and 2 earlier passes; the default camera's own pass brings the
    // total to 3.
    EXPECT_EQ(RendererTestAccess::renderPasses(renderer), 3u);
    EXPECT_EQ(Camera::visitingCamera, nullptr);
    // Each camera puts its own projection in force while it renders; the director's must come back
    // exactly, or later drawing would use the last camera's.
    expectMatrixNear(director->getMatrix(Stack::PROJECTION), projectionBefore, 0.0f);

    // Leaving the tree unregisters every camera: nothing renders any more.
    scene->onExit();
    EXPECT_TRUE(scene->getCameras().empty());
    scene->render(&renderer);
    EXPECT_EQ(RendererTestAccess::renderPasses(renderer), 3u);
}

// Two cameras hold the default flag here. The one registered later wins, and the scene's own
// camera adds neither a draw nor a pass.
TEST_F(SceneCameraTest, OnlyTheLastDefaultCameraRenders) {
    Scene* scene = Scene::create();
    Camera* lateDefault = Camera::create();
    scene->addChild(lateDefault);
    DrawProbe* probe = DrawProbe::create(&renderer, 1);
    scene->addChild(probe);
    scene->onEnter();
    scene->render(&renderer);
    ASSERT_EQ(probe->draws.size(), 1u);
    EXPECT_EQ(probe->draws[0].camera, lateDefault);
    EXPECT_EQ(RendererTestAccess::renderPasses(renderer), 1u);
    scene->onExit();
}

// The default camera already exists as a child of the scene, but cameras register on entering, so
// the render has no camera to go through.
TEST_F(SceneCameraTest, SceneThatHasNotEnteredRendersNothing) {
    Scene* scene = Scene::create();
    DrawProbe* probe = DrawProbe::create(&renderer, 1);
    scene->addChild(probe);
    EXPECT_TRUE(scene->getCameras().empty());
    scene->render(&renderer);
    EXPECT_TRUE(probe->draws.empty());
    EXPECT_EQ(RendererTestAccess::renderPasses(renderer), 0u);
    EXPECT_EQ(Camera::visitingCamera, nullptr);
}

TEST_F(SceneCameraTest, DefaultCameraFollowsTheDirectorsProjection) {
    Scene* running = Scene::create();
    Scene* idle = Scene::create();  // listens while not running too
    running->onEnter();

    director->setProjection(Director::Projection::_2D);
    for (Scene* scene : {running, idle}) {
        Camera* camera = scene->getDefaultCamera();
        Mat4 ortho;
        Mat4::createOrthographicOffCenter(0, kWidth, 0, kHeight, -1024, 1024, &ortho);
        // No tolerance is needed, as the expected matrix is built from the same bounds with the
        // same function.
        expectMatrixNear(camera->getProjectionMatrix(), ortho, 0.0f);
        const Vec3 position = camera->getPosition3D();
        EXPECT_EQ(position.x, 0.0f);
        EXPECT_EQ(position.y, 0.0f);
        EXPECT_EQ(position.z, 0.0f);
        // With the camera at the origin its view changes nothing, so the orthographic matrix alone
        // has to equal the director's.
        expectMatrixNear(camera->getViewProjectionMatrix(), director->getMatrix(Stack::PROJECTION), 1e-6f);
    }

    director->setProjection(Director::Projection::_3D);
    for (Scene* scene : {running, idle}) {
        Camera* camera = scene->getDefaultCamera();
        // The eye stands about where 60 degrees span the view's height: 1363 / (2 * tan 30) is
        // roughly 1180. The far plane lies half a height beyond the z = 0 plane: 1178.45 + 681.5 =
        // 1859.95.
        EXPECT_NEAR(camera->getPosition3D().z, 1178.45f, 0.01f);
        EXPECT_NEAR(camera->getFarPlane(), 1859.95f, 0.01f);
        EXPECT_EQ(camera->getNearPlane(), 10.0f);
        EXPECT_EQ(camera->getFieldOfView(), 60.0f);
        // The camera reproduces the director's own 3D projection.
        expectMatrixNear(camera->getViewProjectionMatrix(), director->getMatrix(Stack::PROJECTION), 1e-5f);
    }

    // A custom projection leaves the camera as it was.
    const Mat4 before = running->getDefaultCamera()->getProjectionMatrix();
    director->setProjection(Director::Projection::CUSTOM);
    expectMatrixNear(running->getDefaultCamera()->getProjectionMatrix(), before, 0.0f);
    running->onExit();
}

TEST_F(SceneCameraTest, ViewProjectionFollowsTheCameraMoves) {
    Scene* scene = Scene::create();
    Camera* camera = scene->getDefaultCamera();
    const Mat4 first = camera->getViewProjectionMatrix();
    const Mat4& again = camera->getViewProjectionMatrix();
    // Repeated calls return the same stored matrix. That is why the first result is kept as a
    // copy: a reference could change once the camera moves.
    EXPECT_EQ(&again, &camera->getViewProjectionMatrix());
    expectMatrixNear(again, first, 0.0f);

    Vec3 p = camera->getPosition3D();
    camera->setPosition3D(Vec3(p.x + 100, p.y, p.z));
    const Mat4& moved = camera->getViewProjectionMatrix();
    // Moving the camera right moves the world left on screen.
    Vec4 origin;
    // The centre of the view at z = 0 projects to the middle of the screen; dividing by w turns
    // the result into screen range, -1 to 1.
    first.transformVector(Vec4(kWidth / 2, kHeight / 2, 0, 1), &origin);
    Vec4 shifted;
    moved.transformVector(Vec4(kWidth / 2, kHeight / 2, 0, 1), &shifted);
    EXPECT_NEAR(origin.x / origin.w, 0.0f, 1e-5f);
    // A move of 100 against a half width of 511 shifts the point by about -0.196, so the limit of
    // -0.1 checks the direction and rough size, not the exact value.
    EXPECT_LT(shifted.x / shifted.w, -0.1f);
}

struct LookAtCase {
    const char* name;
    Vec3 eye;
    Vec3 target;
};

// GoogleTest finds this overload by its name and prints the case's name in failures instead of raw
// bytes.
void PrintTo(const LookAtCase& c, std::ostream* os) { *os << c.name; }

class CameraLookAtTest : public SceneCameraTest, public ::testing::WithParamInterface<LookAtCase> {};

TEST_P(CameraLookAtTest, TargetLandsStraightAheadOfTheEye) {
    const LookAtCase& c = GetParam();
    Scene* scene = Scene::create();
    Camera* camera = cameraWithFlag(2);
    scene->addChild(camera);
    camera->setPosition3D(c.eye);
    // None of the cases looks along the up vector, where the camera's roll would be undefined.
    camera->lookAt(c.target, Vec3(0, 1, 0));
    const Mat4& view = camera->getViewMatrix();
    Vec4 seen;
    view.transformVector(Vec4(c.target.x, c.target.y, c.target.z, 1), &seen);
    const Vec3 d = c.eye - c.target;
    // In view space the camera looks down negative z, so the target belongs at (0, 0, -distance).
    // The tolerance grows with distance: {0, 300, 400} is 500 away and may be off by 0.25.
    const float distance = std::sqrt(d.dot(d));
    // The angles pass through asin, which is coarse near 90 degrees.
    EXPECT_NEAR(seen.x, 0.0f, 5e-4f * distance);
    EXPECT_NEAR(seen.y, 0.0f, 5e-4f * distance);
    EXPECT_NEAR(seen.z, -distance, 5e-4f * distance);
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Camera, CameraLookAtTest,
                         ::testing::Values(LookAtCase{"AlongZ", {10, 20, 500}, {10, 20, 0}},
                                           LookAtCase{"FromTheRight", {400, 0, 0}, {0, 0, 0}},
                                           LookAtCase{"FromAboveAndBehind", {0, 300, 400}, {0, 0, 0}},
                                           LookAtCase{"Oblique", {100, 200, 300}, {-50, 10, 20}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneCameraTest, CameraRegistersWithOneSceneAtATime) {
    Scene* a = Scene::create();
    Scene* b = Scene::create();
    Camera* camera = cameraWithFlag(2);
    // Retaining before the pool is cleared leaves one reference each, so the release() calls below
    // really destroy the objects at that point.
    for (Ref* object : std::initializer_list<Ref*>{a, b, camera}) object->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    camera->setScene(a);
    // Setting the same scene again must not register the camera twice.
    camera->setScene(a);
    EXPECT_EQ(a->getCameras(), std::vector<Camera*>{camera});
    // Moving to another scene also removes the camera from the first; no setScene(nullptr) is
    // needed in between.
    camera->setScene(b);
    EXPECT_TRUE(a->getCameras().empty());
    EXPECT_EQ(b->getCameras(), std::vector<Camera*>{camera});
    camera->setScene(nullptr);
    EXPECT_TRUE(b->getCameras().empty());

    // A camera that goes while registered leaves no dangling entry.
    camera->setScene(a);
    camera->release();
    EXPECT_TRUE(a->getCameras().empty());
    a->release();
    b->release();
}

TEST_F(SceneCameraTest, SceneBasics) {
    Scene* scene = Scene::create();
    EXPECT_TRUE(scene->getContentSize().equals(Size(kWidth, kHeight)));
    // The anchor point is the centre, but it is ignored for positioning, so the scene's position
    // refers to its lower left corner.
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(scene->getAnchorPoint().equals(Vec2(0.5f, 0.5f)));
    EXPECT_EQ(scene->getChildrenCount(), 1);  // the default camera
    EXPECT_EQ(scene->getDefaultCamera()->getParent(), scene);
    EXPECT_EQ(scene->getDefaultCamera()->getCameraFlag(), Camera::CameraFlag::DEFAULT);
    scene->setTag(5);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = 5>");
}

// A bare object whose only use is to take the next ID, which makes the creation of other objects
// measurable.
class CountedRef : public Ref {};

TEST_F(SceneCameraTest, SceneOutlivingItsDirectorDoesNotMakeANewOne) {
    Scene* scene = Scene::create();
    scene->retain();
    // Drops the pool's reference, so the scene lives on through the retain() alone and dies
    // exactly at the release() below.
    PoolManager::getInstance()->getCurrentPool()->clear();
    director->end();
    director->mainLoop();  // the director is gone

    // No object at all is made while the scene goes: no new director.
    auto* before = new CountedRef();
    scene->release();
    auto* after = new CountedRef();
    // IDs are handed out in sequence: if before has 40, after must have 41. A director made during
    // the scene's destruction would have taken a number in between.
    EXPECT_EQ(after->getID(), before->getID() + 1);
    before->release();
    after->release();

    director = Director::getInstance();  // for the fixture's tear-down
}

}  // namespace
}  // namespace ge::test
