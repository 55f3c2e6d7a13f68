#pragma once
// One entry of a bone's display list: the display node made for it (a skin,
// a nested armature or a particle system), its display data and, for a sprite
// with collision contours, its collider detector. All three retained.
#include "armature/DisplayData.h"
#include "base/RefPtr.h"
#include "base/Ref.h"
#include "scene/Node.h"

namespace armature {

class ColliderDetector;

class DecorativeDisplay : public ge::Ref {
public:
    static DecorativeDisplay* create();

    DecorativeDisplay();
    ~DecorativeDisplay() override;

    virtual bool init() { return true; }
    virtual void setDisplay(ge::Node* display) { _display = display; }
    virtual ge::Node* getDisplay() const { return _display.get(); }
    virtual void setDisplayData(DisplayData* data) { _displayData = data; }
    virtual DisplayData* getDisplayData() const { return _displayData.get(); }
    virtual void setColliderDetector(ColliderDetector* detector);
    virtual ColliderDetector* getColliderDetector() const { return _colliderDetector.get(); }

private:
    ge::RefPtr<ge::Node> _display;
    ge::RefPtr<DisplayData> _displayData;
    ge::RefPtr<ColliderDetector> _colliderDetector;
};

}  // namespace armature
