#pragma once
// One finger on the GL view, from its first contact to its end. The same
// object arrives in every batch of that finger, which is how the dispatcher
// follows claimed touches. Points are in the GL view's coordinates: design
// points, origin top-left, y growing downwards.
#include "base/Ref.h"
#include "math/Vec2.h"

namespace ge {

class Touch : public Ref {
public:
    // The kind of touch listener a layer makes: all touches of a batch at
    // once, or one touch at a time.
    enum class DispatchMode {
        ALL_AT_ONCE = 0,
        ONE_BY_ONE = 1,
    };

    Touch() = default;

    // One update by the GL view: the id becomes the slot index, the previous
    // point the current one and the current point (x, y). The first update
    // also records the start point, and leaves all three points equal.
    void setTouchInfo(int id, float x, float y);

    int getId() const { return _id; }
    bool isStartPointCaptured() const { return _startPointCaptured; }

    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

    // The current point in scene coordinates (design points, origin bottom-left),
    // through the director's conversion; needs the director's GL view.
    Vec2 getLocation() const;

private:
    int _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

}  // namespace ge
