#pragma once
// The statistics glyph image carried inside the program: a PNG of 999 x 54
// RGBA pixels holding "." to "~" in one row of 12 x 32 cells. Its bytes are
// made by tools/fps_digits when the engine is built.

// The PNG's bytes and their number.
const unsigned char* ge_fps_images_png();
unsigned int ge_fps_images_len();
