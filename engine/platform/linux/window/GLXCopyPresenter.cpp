/*
 * Shows each frame either by swapping or by copying boxes from the back buffer to the window.
 * find() hands out a presenter only once the current GLX context, its screen's extension and the
 * copy function are all there. present() copies while the size watch says the window kept the size
 * of the last swap, and otherwise swaps, which records the new size. The flag for a held frame
 * follows: set by a copy, cleared by a swap or a refusal.
 */
#include "platform/linux/window/GLXCopyPresenter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstddef>

#include "gl/ExtensionList.h"
#include "platform/linux/window/CopyBoxes.h"
#include "platform/linux/window/X11ErrorCatcher.h"

// Last: Xlib's macros would clash with names of the headers above.
#include <X11/Xlib.h>

namespace ge {

namespace {

// GLX's entry points, taken through SDL (which loaded GLX's library), with
// GLX's own types as plain ones.
using GetCurrentDrawable = unsigned long (*)();
using GetCurrentContext = void* (*)();
using QueryContext = int (*)(Display*, void*, int, int*);
using QueryExtensionsString = const char* (*)(Display*, int);
using CopySubBuffer = void (*)(Display*, unsigned long, int, int, int, int);
constexpr int kGLXScreen = 0x800C;  // GLX_SCREEN

}  // namespace

std::unique_ptr<GLXCopyPresenter> GLXCopyPresenter::find(void* sdlWindow) {
    Display* display = X11ErrorCatcher::displayOf(sdlWindow);
    auto currentDrawable = reinterpret_cast<GetCurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
    auto currentContext = reinterpret_cast<GetCurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
    auto queryContext = reinterpret_cast<QueryContext>(SDL_GL_GetProcAddress("glXQueryContext"));
    auto extensions = reinterpret_cast<QueryExtensionsString>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    if (!display || !currentDrawable || !currentContext || !queryContext || !extensions) return nullptr;
    const unsigned long drawable = currentDrawable();
    void* context = currentContext();
    int screen = 0;
    // glXQueryContext returns 0 on success; the screen it yields is the one whose extensions
    // matter.
    if (!drawable || !context || queryContext(display, context, kGLXScreen, &screen) != 0) return nullptr;
    // Checked before the lookup below, since GLX may return a pointer even for a function the
    // screen lacks.
    if (!extensionListHas(extensions(display, screen), "GLX_MESA_copy_sub_buffer")) return nullptr;
    void* copy = SDL_GL_GetProcAddress("glXCopySubBufferMESA");
    if (!copy) return nullptr;
    std::unique_ptr<GLXCopyPresenter> presenter(new GLXCopyPresenter(sdlWindow));
    presenter->_window = sdlWindow;
    presenter->_display = display;
    presenter->_drawable = drawable;
    presenter->_copy = copy;
    return presenter;
}

GLXCopyPresenter::~GLXCopyPresenter() = default;

void GLXCopyPresenter::present(const std::vector<int>& damage) {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &width, &height);
    // The size is read afresh at each present, and the same reading clips the boxes below or is
    // recorded by the swap.
    if (!_sizeWatch.held(width, height)) {
        swap(width, height);
        return;
    }
    const std::vector<int> boxes = damage.empty() ? std::vector<int>{0, 0, width, height} : joinCopyBoxes(damage);
    auto copy = reinterpret_cast<CopySubBuffer>(_copy);
    for (std::size_t i = 0; i + 3 < boxes.size(); i += 4) {
        // Inside the back buffer, whatever the damage said.
        const int x0 = std::max(boxes[i], 0), y0 = std::max(boxes[i + 1], 0);
        // The far edges come from the unclipped origin, so clipping one side does not shift the
        // other: x -5 with width 20 becomes 0 to 15. A box wholly outside ends up with no extent
        // and is skipped.
        const int x1 = std::min(boxes[i] + boxes[i + 2], width), y1 = std::min(boxes[i + 1] + boxes[i + 3], height);
        if (x1 > x0 && y1 > y0) copy(_display, _drawable, x0, y0, x1 - x0, y1 - y0);
    }
    // Counts presents, not boxes, even when clipping left nothing to copy.
    ++_counts.copies;
    _holdsFrame = true;
}

void GLXCopyPresenter::swap(int width, int height) {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
    ++_counts.swaps;
    _sizeWatch.swapped(width, height);
    // The back buffer's content is undefined after a swap, so the next frame cannot build on it.
    _holdsFrame = false;
}

// Forgetting the swap's size makes the next present swap again; the counts keep the refused
// present.
void GLXCopyPresenter::refused() {
    _sizeWatch.forgetSwap();
    _holdsFrame = false;
}

}  // namespace ge
