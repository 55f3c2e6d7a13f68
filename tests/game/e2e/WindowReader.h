#pragma once
// What an X11 window shows, read back from the X server, for the tests that
// compare it with what the game drew, and the properties it carries.
#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace game_test {

class WindowReader {
public:
    // A connection of its own to the X display.
    explicit WindowReader(const std::string& display);
    ~WindowReader();
    WindowReader(const WindowReader&) = delete;
    WindowReader& operator=(const WindowReader&) = delete;

    bool open() const { return _display != nullptr; }
    // Whether the window is mapped at that size. A request that fails (a
    // window gone) answers false, not the end of the process; the errors
    // of others' requests keep their handling.
    bool hasSize(unsigned long window, int width, int height);
    // Its RGBA pixels, bottom row first (alpha 255), once the X server has
    // done what it was asked before; empty when the window cannot be read.
    // The vector is kept for the next read.
    const std::vector<uint8_t>& read(unsigned long window, int width, int height);
    // The window's property of that name as the X server holds it: its
    // 32-bit items (a CARDINAL list) or its bytes (a STRING); empty when it
    // has none of that form.
    std::vector<unsigned long> cardinals(unsigned long window, const std::string& property);
    std::string bytes(unsigned long window, const std::string& property);

private:
    _XDisplay* _display;
    std::vector<uint8_t> _pixels;
};

}  // namespace game_test
