/*
 * Builds a projection and an initial pose from the window size, and derives the view by inverting
 * the camera's own node transform. Matrices are computed lazily: the view query compares the
 * current transform with the one last inverted and raises a dirty flag, which the view-projection
 * query then consumes. Any code that changes the projection has to raise that flag itself.
 * Entering and leaving the tree keeps the camera in at most one scene's list.
 */
#include "scene/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Services.h"
#include "math/Quaternion.h"
#include "scene/Scene.h"

namespace ge {

Camera* Camera::visitingCamera = nullptr;

Camera* Camera::create() {
    auto* camera = new Camera();
    camera->initDefault();
    camera->autorelease();
    return camera;
}

Camera::~Camera() {
    // Never leave a scene pointing at a camera that is gone.
    setScene(nullptr);
}

bool Camera::initDefault() {
    Services* services = Services::getInstance();
    const Size& size = services->getWinSize();
    switch (services->getProjection()) {
        case Services::Projection::_3D: {
            const float zeye = services->getZEye();
            _fieldOfView = 60.0f;
            _aspectRatio = size.width / size.height;
            _nearPlane = 10.0f;
            // The camera stands at zeye and looks towards z = 0, so the far plane lies half a
            // window height behind that plane: 320 units for a height of 640.
            _farPlane = zeye + size.height / 2.0f;
            Mat4::createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane, &_projection);
            _viewProjectionDirty = true;
            // The position has to be set before lookAt, which reads it back to find the viewing
            // direction.
            setPosition3D(Vec3(size.width / 2.0f, size.height / 2.0f, zeye));
            lookAt(Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
            break;
        }
        case Services::Projection::_2D:
            _zoom[0] = size.width;
            _zoom[1] = size.height;
            _nearPlane = -1024.0f;
            _farPlane = 1024.0f;
            Mat4::createOrthographicOffCenter(0.0f, _zoom[0], 0.0f, _zoom[1], _nearPlane, _farPlane,
                                              &_projection);
            _viewProjectionDirty = true;
            setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
            setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
            break;
        case Services::Projection::CUSTOM:
            break;
    }
    return true;
}

void Camera::lookAt(const Vec3& target, const Vec3& up) {
    Vec3 upAxis = up;
    upAxis.normalize();
    Vec3 zAxis;
    // The z axis runs from the target back to the camera, because a GL camera looks along its
    // negative z. The target must differ from the position, and up must not be parallel to this
    // axis, or the cross product gives no x axis.
    Vec3::subtract(getPosition3D(), target, &zAxis);
    zAxis.normalize();
    Vec3 xAxis;
    Vec3::cross(upAxis, zAxis, &xAxis);
    xAxis.normalize();
    Vec3 yAxis;
    Vec3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    Mat4 rotation;
    rotation.m[0] = xAxis.x;
    rotation.m[1] = xAxis.y;
    rotation.m[2] = xAxis.z;
    rotation.m[3] = 0.0f;
    rotation.m[4] = yAxis.x;
    rotation.m[5] = yAxis.y;
    rotation.m[6] = yAxis.z;
    rotation.m[7] = 0.0f;
    rotation.m[8] = zAxis.x;
    rotation.m[9] = zAxis.y;
    rotation.m[10] = zAxis.z;
    rotation.m[11] = 0.0f;

    Quaternion q;
    Quaternion::createFromRotationMatrix(rotation, &q);

    const float toDegrees = 57.29578f;
    const float rotX = std::atan2(2.0f * (q.w * q.x + q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    // Rounding can push the sine slightly past 1, where asin would return NaN; the clamp prevents
    // that.
    const float rotY = std::asin(std::clamp(2.0f * (q.w * q.y - q.z * q.x), -1.0f, 1.0f));
    const float rotZ = -std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    setRotation3D(Vec3(rotX * toDegrees, rotY * toDegrees, rotZ * toDegrees));
}

const Mat4& Camera::getViewMatrix() const {
    const Mat4 viewInv = getNodeToWorldTransform();
    // The comparison is exact, so the inversion is skipped only while the transform is bit for bit
    // the same.
    if (std::memcmp(viewInv.m, _viewInv.m, sizeof viewInv.m) != 0) {
        _viewProjectionDirty = true;
        _viewInv = viewInv;
        _view = viewInv.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
    // Has to run before the flag is tested: it refreshes _view and may raise the flag for a camera
    // that has moved.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

void Camera::setScene(Scene* scene) {
    if (_scene == scene) return;
    if (_scene) {
        std::vector<Camera*>& cameras = _scene->_cameras;
        auto it = std::find(cameras.begin(), cameras.end(), this);
        if (it != cameras.end()) cameras.erase(it);
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        std::vector<Camera*>& cameras = scene->_cameras;
        // A second entry for the same camera would give the scene an extra pass.
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) cameras.push_back(this);
    }
}

void Camera::setPosition3D(const Vec3& position) {
    Node::setPosition3D(position);
    // Always, so that the next view query sees the move.
    raiseTransformFlags();
}

void Camera::onEnter() {
    // A scene assigned before entering is kept instead of being replaced by the one found in the
    // tree.
    if (!_scene) {
        if (Scene* scene = getScene()) setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit() {
    setScene(nullptr);
    Node::onExit();
}

}  // namespace ge
