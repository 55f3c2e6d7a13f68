#pragma once
// A node that holds a projection and derives its view from its own place in
// the tree. A scene renders its tree once per registered camera; the default
// camera that every scene makes reproduces the director's 2D or 3D
// projection. A camera registers with its scene when it enters it and leaves
// the scene's list when it exits.
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "scene/Node.h"

namespace ge {

class Scene;

class Camera : public Node {
public:
    // Bits matched against a node's camera mask.
    enum CameraFlag : unsigned short {
        DEFAULT = 1,
    };

    // The camera whose pass Scene::render is drawing; null outside it.
    static Camera* visitingCamera;

    // A new autoreleased camera with the director's default projection and
    // the DEFAULT flag.
    static Camera* create();

    ~Camera() override;

    // Projection and pose from the director's projection (nothing changes for
    // a custom one). Always true.
    bool initDefault();

    // Turns the camera so that it looks from its 3D position at target.
    virtual void lookAt(const Vec3& target, const Vec3& up);

    const Mat4& getProjectionMatrix() const { return _projection; }
    // The inverse of the node-to-world transform, recomputed when that moved.
    const Mat4& getViewMatrix() const;
    // projection x view, recomputed when either changed.
    const Mat4& getViewProjectionMatrix() const;

    float getFieldOfView() const { return _fieldOfView; }
    float getAspectRatio() const { return _aspectRatio; }
    float getNearPlane() const { return _nearPlane; }
    float getFarPlane() const { return _farPlane; }

    unsigned short getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(unsigned short flag) { _cameraFlag = flag; }

    // Moves the camera from its scene's camera list to scene's (null: none).
    void setScene(Scene* scene);

    void setPosition3D(const Vec3& position) override;
    void onEnter() override;
    void onExit() override;

protected:
    Camera() = default;

private:
    friend class Scene;

    Scene* _scene = nullptr;  // not owned
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewInv;
    mutable Mat4 _viewProjection;
    float _fieldOfView = 0.0f;
    float _zoom[2] = {0.0f, 0.0f};
    float _aspectRatio = 0.0f;
    float _nearPlane = 0.0f;
    float _farPlane = 0.0f;
    mutable bool _viewProjectionDirty = true;
    unsigned short _cameraFlag = DEFAULT;
};

}  // namespace ge
