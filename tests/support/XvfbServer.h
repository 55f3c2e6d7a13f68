#pragma once
// An X server of a test's own (Xvfb, from the package xvfb) on a display
// number it picks itself, for what a test must see on a real display; it
// ends with the object. Without Xvfb on the PATH nothing starts.
//
//   ge::test::XvfbServer x;
//   if (!x.started()) GTEST_SKIP() << x.problem();
//   ChildProcess game(path, {"DISPLAY=" + x.display()});
#include <sys/types.h>

#include <string>
#include <vector>

namespace ge::test {

class XvfbServer {
public:
    // `screen`: Xvfb's "WIDTHxHEIGHTxDEPTH"; `arguments`: more of Xvfb's
    // own (e.g. {"-extension", "MIT-SHM"}: a server without shared memory,
    // as a remote client finds it).
    explicit XvfbServer(const std::string& screen = "1280x1024x24", const std::vector<std::string>& arguments = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool started() const { return _pid > 0; }
    // Why it did not start.
    const std::string& problem() const { return _problem; }
    // ":<number>".
    const std::string& display() const { return _display; }
    struct Window {
        std::string id;  // "0x400002"
        std::string name;
    };
    // The top-level windows on the display (xwininfo, from the package
    // x11-utils), in its order.
    std::vector<Window> windows() const;
    // Cuts the connection of the program that owns the window (xkill), as
    // closing it does where no window manager runs; false when it failed.
    bool closeClient(const std::string& windowId) const;

private:
    pid_t _pid = -1;
    std::string _display;
    std::string _problem;
};

}  // namespace ge::test
