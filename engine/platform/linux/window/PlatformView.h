#pragma once
// The view tree of this platform, in place of the phone's views: a frame in
// points within the parent, a tag, retained subviews, a hidden flag, and a
// layout pass that runs in the next turn of the main run loop after
// setNeedsLayout. Views that show something over the game (pictures, movies)
// draw it when the GL surface draws the views above each frame.
#include <cstdint>
#include <vector>

#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Geometry.h"
#include "renderer/OverlayBox.h"

namespace ge {

class PlatformWindow;

class PlatformView : public Ref {
public:
    // A plain view (a container), autoreleased.
    static PlatformView* create(const Rect& frame);
    ~PlatformView() override;

    const Rect& getFrame() const { return _frame; }
    void setFrame(const Rect& frame) { _frame = frame; }
    // The frame's size at the origin.
    Rect getBounds() const { return Rect(0, 0, _frame.size.width, _frame.size.height); }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    PlatformView* getSuperview() const { return _superview; }
    const Vector<PlatformView*>& getSubviews() const { return _subviews; }
    // Retains the view; it leaves its former parent first.
    void addSubview(PlatformView* view);
    void removeFromSuperview();
    // This view or the first descendant (depth first) with the tag.
    PlatformView* viewWithTag(int tag);

    // A hidden view is not drawn, nor is anything inside it.
    bool isHidden() const { return _hidden; }
    void setHidden(bool hidden) { _hidden = hidden; }

    // Draws the view's own content into `box` (surface pixels, y growing
    // downwards) of a `width` x `height` surface; a plain view draws nothing.
    virtual void drawInSurface(const Rect& box, int width, int height);
    // Whether drawInSurface draws anything (a plain view does not), whether
    // what it draws changes from one frame to the next by itself (a movie),
    // and the part of `box` (as drawInSurface gets it) where it can change a
    // pixel: all of it unless the view knows better.
    virtual bool drawsInSurface() const { return false; }
    virtual bool changesEachFrame() const { return false; }
    // A key of what drawInSurface draws besides the box (the picture, its
    // turn): the view's pixels change when it does.
    virtual uint64_t drawnContent() const { return 0; }
    virtual Rect drawnPart(const Rect& box) const { return box; }
    // The box drawInSurface draws into, given the view's own box and the
    // surface's size in pixels: the view's box unless the view fills more.
    virtual Rect surfaceBox(const Rect& box, int /*width*/, int /*height*/) const { return box; }
    // Draws every shown view of the tree below `root` (depth first, in
    // order) onto the current surface of `width` x `height` pixels, `scale`
    // pixels a point.
    // With `clips` (surface pixels, y growing upwards as GL counts them),
    // each view draws only inside them (scissored).
    static void drawSubviews(PlatformView* root, float scale, int width, int height,
                             const std::vector<Rect>* clips = nullptr);
    // The boxes drawSubviews draws into.
    static std::vector<OverlayBox> drawnBoxes(PlatformView* root, float scale, int width, int height);

    // The window of the tree's root, null outside a window.
    PlatformWindow* getWindow() const;

    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual void layoutSubviews() {}
    // Called when the view's tree is put into a window or taken out of it.
    virtual void didMoveToWindow() {}
    // One layoutSubviews in the next run-loop turn, however often asked.
    void setNeedsLayout();

protected:
    explicit PlatformView(const Rect& frame) : _frame(frame) {}

private:
    friend class PlatformWindow;
    void setWindow(PlatformWindow* window);

    Rect _frame;
    int _tag = 0;
    bool _hidden = false;
    PlatformView* _superview = nullptr;
    Vector<PlatformView*> _subviews;
    PlatformWindow* _window = nullptr;  // set on the root view only
    bool _layoutPending = false;
};

}  // namespace ge
