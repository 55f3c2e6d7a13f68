/*
 * Reads a window's pixels and properties over an Xlib connection that the constructor opens and
 * the destructor closes. Requests about a window run under an X11ErrorTrap, and their answers are
 * used only after the trap reports no failure. Pixel reads share one buffer, so the reference from
 * one read shows the next read's contents. hasSize and read need open() to be true, while the
 * property readers return empty without a connection.
 */
#include "WindowReader.h"

#include <cstddef>
#include <cstring>

#include "platform/linux/window/X11ErrorTrap.h"

// Last: its macros would clash with names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace game_test {

WindowReader::WindowReader(const std::string& display) : _display(XOpenDisplay(display.c_str())) {}

WindowReader::~WindowReader() {
    if (_display) XCloseDisplay(_display);
}

bool WindowReader::hasSize(unsigned long window, int width, int height) {
    ge::X11ErrorTrap trap(_display);
    XWindowAttributes attributes;
    const bool answered = XGetWindowAttributes(_display, window, &attributes) != 0;
    // The attributes are filled in only on success, so both checks come first. IsViewable also
    // requires every ancestor to be mapped.
    return !trap.failed() && answered && attributes.width == width && attributes.height == height &&
           attributes.map_state == IsViewable;
}

const std::vector<uint8_t>& WindowReader::read(unsigned long window, int width, int height) {
    std::vector<uint8_t>& pixels = _pixels;
    pixels.clear();
    ge::X11ErrorTrap trap(_display);
    XSync(_display, False);
    // The server refuses a rectangle that reaches outside the window, or a window that is not
    // viewable; the trap catches that error.
    XImage* image = XGetImage(_display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (trap.failed() || !image) {
        if (image) XDestroyImage(image);
        return pixels;
    }
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    // The X server's usual 24-bit layout is read as it lies; others pixel by
    // pixel.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
                        image->green_mask == 0xff00 && image->blue_mask == 0xff;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long p = 0;
            if (direct) {
                uint32_t word = 0;
                // Rows may be padded, so the row step is bytes_per_line, not width * 4.
                std::memcpy(&word, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line + x * 4, 4);
                p = word;
            } else {
                p = XGetPixel(image, x, y);
            }
            // Flips the rows: at 300 x 400, image row 0 goes to row 399, from byte 478800.
            uint8_t* out = &pixels[(static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                                    static_cast<std::size_t>(x)) *
                                   4u];
            out[0] = static_cast<uint8_t>((p & image->red_mask) >> 16);
            out[1] = static_cast<uint8_t>((p & image->green_mask) >> 8);
            out[2] = static_cast<uint8_t>(p & image->blue_mask);
            out[3] = 255;
        }
    }
    XDestroyImage(image);
    return pixels;
}

namespace {

// The property's items, each `format` bits, when it is of `type`.
template <typename Item>
std::vector<Item> property(_XDisplay* display, unsigned long window, const std::string& name, Atom type, int format) {
    std::vector<Item> items;
    if (!display) return items;
    ge::X11ErrorTrap trap(display);
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // True means look up only: a name the server does not know gives None, and the request below
    // is skipped.
    const Atom atom = XInternAtom(display, name.c_str(), True);
    const bool read = atom != None && XGetWindowProperty(display, window, atom, 0, 1L << 24, False, type, &actualType,
                                                         &actualFormat, &count, &after, &data) == Success;
    // A property of another type still returns Success, but with no items, so the type and format
    // are compared too.
    if (!trap.failed() && read && data && actualType == type && actualFormat == format) {
        // Xlib hands 32-bit items over as longs.
        const Item* first = reinterpret_cast<const Item*>(data);
        // count is in items, not bytes, so Item must be long for format 32 and char for format 8.
        items.assign(first, first + count);
    }
    if (data) XFree(data);
    return items;
}

}  // namespace

std::vector<unsigned long> WindowReader::cardinals(unsigned long window, const std::string& name) {
    return property<unsigned long>(_display, window, name, XA_CARDINAL, 32);
}

std::string WindowReader::bytes(unsigned long window, const std::string& name) {
    const std::vector<char> items = property<char>(_display, window, name, XA_STRING, 8);
    // Built from a range, so zero bytes inside the value are kept.
    return std::string(items.begin(), items.end());
}

}  // namespace game_test
