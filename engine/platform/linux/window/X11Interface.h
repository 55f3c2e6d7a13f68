#pragma once
// The GL interface an X11 window is drawn through, GLX or EGL, chosen from
// what draws behind each: whether the X server offers DRI3 (through which a
// GPU's driver draws and presents, and EGL tells the back buffer's age), and
// each interface's renderer once a window made through it shows it. Where
// it draws in software (Mesa's llvmpipe: Xvfb, a virtual machine's display,
// a remote desktop), EGL gives no buffer age, and its swap sends the whole
// frame through the X connection, in pieces as large as the socket takes,
// each waiting for the server to read it: tens of milliseconds at 1022 x
// 1363 where the two share cores. GLX's software path hands the frame over
// in memory shared with the server (MIT-SHM) and copies parts of it
// (GLX_MESA_copy_sub_buffer). So, in this order:
//
// - GE_X11_PRESENT ("glx-copy", "glx-swap", "egl") names the interface.
// - An interface whose renderer draws in hardware is kept, EGL's before
//   GLX's, with or without DRI3 (a GPU's X server without DRI3: DRI2 alone,
//   a vendor's driver).
// - EGL seen drawing in software: GLX.
// - GLX seen drawing in software: EGL on an X server with DRI3, where a
//   GPU's driver may draw for EGL; without DRI3, GLX (EGL would draw
//   through the same software driver).
// - Nothing seen yet: EGL with DRI3, GLX without: a first guess, which SDL's
//   environment (SDL_VIDEO_X11_FORCE_EGL, SDL_OPENGL_ES_DRIVER) outranks;
//   the rest outranks it.
//
// A window made through another interface than the one then chosen is made
// again through that one at once, where no other window is open
// (settleX11Interface): on a GPU with DRI3 the first window is made through
// EGL and kept, and on a server without DRI3 and without a GPU through GLX
// and kept.
#include <functional>
#include <memory>
#include <string>

struct xcb_connection_t;

namespace ge {

class SDLGLWindow;

enum class GLInterface { GLX, EGL };
enum class RendererKind { UNKNOWN, HARDWARE, SOFTWARE };

// How an X11 window is drawn and shown where GE_X11_PRESENT names it;
// CHOSEN where it does not (a name it does not know is told once).
enum class X11Present { CHOSEN, GLX_COPY, GLX_SWAP, EGL };
X11Present x11PresentAsked();

// What the choice goes by.
struct X11InterfaceFacts {
    X11Present asked = X11Present::CHOSEN;
    bool dri3 = false;
    RendererKind glx = RendererKind::UNKNOWN;
    RendererKind egl = RendererKind::UNKNOWN;
};

struct X11InterfaceChoice {
    GLInterface interface;
    // Made from GE_X11_PRESENT or a renderer seen; else a first guess.
    bool settled;
};

X11InterfaceChoice chooseX11Interface(const X11InterfaceFacts& facts);

// Held while SDL's video starts on the X11 driver: asks the X server
// whether it offers DRI3 and sets SDL's hints to the interface chosen from
// that and from what the process has seen on this video. Its connection to
// the server stays open until it ends: an X server whose last client leaves
// resets, and refuses connections meanwhile.
class X11VideoStart {
public:
    X11VideoStart();
    ~X11VideoStart();
    X11VideoStart(const X11VideoStart&) = delete;
    X11VideoStart& operator=(const X11VideoStart&) = delete;

private:
    xcb_connection_t* _connection;
};

// SDL's video ended: what its windows' renderers showed is forgotten (the
// next start may be on another display).
void x11VideoEnded();

// `window`, just made on SDL's X11 driver with its context current; or,
// where its renderer calls for the other interface (see above) and no other
// window is open (`othersOpen`), the window that `reopen` makes again
// through that one, once `restartVideo` has started SDL's video again where
// a display connection holds it (nothing of the window may be left then).
std::unique_ptr<SDLGLWindow> settleX11Interface(std::unique_ptr<SDLGLWindow> window, bool othersOpen,
                                                const std::function<std::unique_ptr<SDLGLWindow>()>& reopen,
                                                const std::function<void()>& restartVideo);

// Through which interface the window settled is drawn, what draws behind it
// and why, for the start's line: "drawn through GLX, whose renderer
// (llvmpipe (...)) draws in software, on an X server without DRI3: ...".
std::string describeX11Interface(const SDLGLWindow& window);

}  // namespace ge
