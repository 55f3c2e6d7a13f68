#include "scene/Scene.h"

#include <functional>

#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/StringUtils.h"
#include "base/Services.h"
#include "renderer/Renderer.h"
#include "scene/Camera.h"
#include "scene/EventDispatcher.h"

namespace ge {

Scene* Scene::create() {
    auto* scene = new Scene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

Scene::Scene() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));

    _defaultCamera = Camera::create();
    addChild(_defaultCamera);

    _event = getEventDispatcher()->addCustomEventListener(
        Services::EVENT_PROJECTION_CHANGED, [this](EventCustom* event) { onProjectionChanged(event); });
    if (_event) _event->retain();
}

Scene::~Scene() {
    // The dispatcher this scene holds: asking the director here could make a
    // new one while the old one is being destroyed.
    if (_event) {
        if (EventDispatcher* dispatcher = getEventDispatcher()) dispatcher->removeEventListener(_event);
        _event->release();
        _event = nullptr;
    }
    // Cameras that outlive the scene forget it.
    for (Camera* camera : _cameras) camera->_scene = nullptr;
    _cameras.clear();
}

std::string Scene::getDescription() const {
    return StringUtils::format("<Scene | tag = %d>", getTag());
}

bool Scene::init() {
    setContentSize(Services::getInstance()->getWinSize());
    return true;
}

void Scene::onProjectionChanged(EventCustom*) {
    if (_defaultCamera) _defaultCamera->initDefault();
}

void Scene::render(Renderer* renderer) {
    Services* services = Services::getInstance();
    const Mat4 transform = getNodeToParentTransform();

    auto renderPass = [&](Camera* camera) {
        Camera::visitingCamera = camera;
        services->pushMatrix(Services::MatrixStackType::PROJECTION);
        services->loadMatrix(Services::MatrixStackType::PROJECTION, camera->getViewProjectionMatrix());
        visit(renderer, transform, 0);
        renderer->render();
        services->popMatrix(Services::MatrixStackType::PROJECTION);
    };

    // A node keeps one command of each kind, which every pass's visit fills
    // anew: with several cameras, each pass is drawn before the next visit.
    if (_cameras.size() > 1) renderer->drawEachPassAtOnce();

    // Other cameras first, in the order they registered; the default camera
    // (the last one with that flag) last.
    // (By index: a pass may change the list.)
    Camera* defaultCamera = nullptr;
    for (std::size_t i = 0; i < _cameras.size(); ++i) {
        Camera* camera = _cameras[i];
        Camera::visitingCamera = camera;
        if (camera->getCameraFlag() == Camera::CameraFlag::DEFAULT) {
            defaultCamera = camera;
            continue;
        }
        renderPass(camera);
    }
    if (defaultCamera) renderPass(defaultCamera);
    Camera::visitingCamera = nullptr;
}

}  // namespace ge
