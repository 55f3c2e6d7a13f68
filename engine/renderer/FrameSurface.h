#pragma once
// The surface the renderer draws its frames to, as the renderer sees it: its
// size, what the back buffer still holds, where a frame changed, the boxes
// drawn over the frame and the limit of scissor boxes. The GL view
// (platform/GLView.h) is one; the director hands it over (Services).
// Rectangles in framebuffer pixels, origin bottom left.
#include <string>
#include <vector>

#include "math/Geometry.h"
#include "renderer/OverlayBox.h"

namespace ge {

class FrameSurface {
public:
    // The surface in pixels.
    virtual const Size& getFrameSize() const = 0;
    // Swaps since the back buffer last held a frame: 1 when it holds the frame
    // before, 0 when its contents are unknown (a full frame is drawn).
    virtual int getBufferAge() = 0;
    // Makes the surface ready for frames drawn only where they changed
    // (`wanted`) and answers how in words; empty when it has nothing to do.
    virtual std::string preparePartialRedraw(bool wanted) = 0;
    // Where the frame being drawn changed: all of it, or the rectangles.
    virtual void setFrameDamage(bool full, const std::vector<Rect>& rects) = 0;
    // The boxes drawn over the frame.
    virtual std::vector<OverlayBox> getOverlayBoxes() const = 0;
    // While set, every scissor box set through the surface stays inside it.
    virtual void setScissorLimit(const Rect& limit) = 0;
    virtual void clearScissorLimit() = 0;

protected:
    ~FrameSurface() = default;
};

}  // namespace ge
