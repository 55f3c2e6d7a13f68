#pragma once
// The root of a displayed tree. The director runs one scene at a time and
// asks it once per frame to render: the tree is visited once per registered
// camera with that camera's view-projection as the projection, other cameras
// first and the default camera last, each pass followed by its own render.
#include <string>
#include <vector>

#include "scene/Node.h"

namespace ge {

class Camera;
class EventCustom;
class EventListenerCustom;

class Scene : public Node {
public:
    // A new autoreleased scene of the window's size, or null.
    static Scene* create();

    ~Scene() override;

    // "<Scene | tag = %d>".
    std::string getDescription() const override;
    // Content size = the director's window size.
    bool init() override;

    // Visits the tree once per camera and renders each pass.
    void render(Renderer* renderer);

    // Re-initialises the default camera for the new projection.
    void onProjectionChanged(EventCustom* event);

    Camera* getDefaultCamera() const { return _defaultCamera; }
    // Cameras registered with this scene, in the order they registered.
    const std::vector<Camera*>& getCameras() const { return _cameras; }

protected:
    Scene();

private:
    friend class Camera;

    std::vector<Camera*> _cameras;          // not owned
    Camera* _defaultCamera = nullptr;       // a child of the scene
    EventListenerCustom* _event = nullptr;  // the projection listener; retained
};

}  // namespace ge
