#pragma once
// What a bone shows: one decorative display per entry of the bone data's
// display list, at most one of them current. The current one's node (the
// render node) is what the armature draws for the bone; display nodes are
// never in the scene graph. Key frames switch the current display unless the
// manager forces its display.
#include "armature/BoneData.h"
#include "armature/DecorativeDisplay.h"
#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Geometry.h"
#include "math/Vec2.h"
#include "scene/Node.h"

namespace armature {

class Bone;

class DisplayManager : public ge::Ref {
public:
    static DisplayManager* create(Bone* bone);

    DisplayManager() = default;
    ~DisplayManager() override;

    bool init(Bone* bone);

    // One decorative display per display data, in order.
    virtual void initDisplayList(BoneData* boneData);
    // Makes the display (or nothing, for null) current.
    virtual void setCurrentDecorativeDisplay(DecorativeDisplay* decoDisplay);
    virtual DecorativeDisplay* getCurrentDecorativeDisplay() const { return _currentDecoDisplay; }
    // The entry at the index, or null outside the list.
    virtual DecorativeDisplay* getDecorativeDisplayByIndex(int index) const;
    const ge::Vector<DecorativeDisplay*>& getDecorativeDisplayList() const { return _decoDisplayList; }

    // Shows the display at the index; a negative index shows nothing, and
    // so does an index past the list (with a log line). Asking for the
    // current index changes nothing but the force flag.
    void changeDisplayWithIndex(int index, bool force);
    ge::Node* getDisplayRenderNode() const { return _displayRenderNode; }
    // The current display's type; NONE (3) without one.
    int getDisplayRenderNodeType() const { return _displayType; }
    int getCurrentDisplayIndex() const { return _displayIndex; }

    // Ignored while nothing is shown.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }
    // The render node's box in armature space; zero without one.
    ge::Rect getBoundingBox() const;

    // Whether the point (armature space) lies on the current sprite display.
    virtual bool containPoint(const ge::Vec2& point) const;
    virtual bool containPoint(float x, float y) const;

    virtual void setForceChangeDisplay(bool force) { _forceChangeDisplay = force; }
    virtual bool isForceChangeDisplay() const { return _forceChangeDisplay; }

private:
    ge::Vector<DecorativeDisplay*> _decoDisplayList;
    // Retained apart from the list.
    ge::Node* _displayRenderNode = nullptr;
    int _displayType = static_cast<int>(DisplayType::NONE);
    DecorativeDisplay* _currentDecoDisplay = nullptr;
    int _displayIndex = -1;
    bool _forceChangeDisplay = false;
    bool _visible = true;
    Bone* _bone = nullptr;
};

}  // namespace armature
