/*
 * Converts colours between their float and byte forms and defines the named colours and blend
 * pairs. Narrowing to Color3B copies bytes, while Color4F goes through a helper that wraps instead
 * of clamping.
 */
#include "base/Types.h"

#include <cmath>

namespace ge {

namespace {

// 0.5 gives 127.5 and so 127; 1.5 gives 382, whose low byte is 126; -0.5 gives -127, whose low
// byte is 129. The negated comparison also catches NaN, which fails every ordering test.
uint8_t lowByteOf255Times(float component) {
    const float v = component * 255.0f;
    // Beyond the int range the low byte has no meaning; such input gives 0.
    if (!(std::fabs(v) < 2147483648.0f)) return 0;
    return static_cast<uint8_t>(static_cast<int32_t>(v) & 0xFF);
}

}  // namespace

Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}

Color4B::Color4B(const Color4F& c)
    : r(lowByteOf255Times(c.r)),
      g(lowByteOf255Times(c.g)),
      b(lowByteOf255Times(c.b)),
      a(lowByteOf255Times(c.a)) {}

// The constexpr constructors make these colours constants set before any dynamic initialisation,
// so static objects elsewhere may read them.
const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::YELLOW(255, 255, 0);
const Color3B Color3B::GREEN(0, 255, 0);
const Color3B Color3B::BLUE(0, 0, 255);
const Color3B Color3B::RED(255, 0, 0);
const Color3B Color3B::MAGENTA(255, 0, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::ORANGE(255, 127, 0);
const Color3B Color3B::GRAY(166, 166, 166);

const Color4B Color4B::WHITE(255, 255, 255, 255);
const Color4B Color4B::YELLOW(255, 255, 0, 255);
const Color4B Color4B::GREEN(0, 255, 0, 255);
const Color4B Color4B::BLUE(0, 0, 255, 255);
const Color4B Color4B::RED(255, 0, 0, 255);
const Color4B Color4B::MAGENTA(255, 0, 255, 255);
const Color4B Color4B::BLACK(0, 0, 0, 255);
const Color4B Color4B::ORANGE(255, 127, 0, 255);
const Color4B Color4B::GRAY(166, 166, 166, 255);

const Color4F Color4F::WHITE(1.0f, 1.0f, 1.0f, 1.0f);
const Color4F Color4F::YELLOW(1.0f, 1.0f, 0.0f, 1.0f);
const Color4F Color4F::GREEN(0.0f, 1.0f, 0.0f, 1.0f);
const Color4F Color4F::BLUE(0.0f, 0.0f, 1.0f, 1.0f);
const Color4F Color4F::RED(1.0f, 0.0f, 0.0f, 1.0f);
const Color4F Color4F::MAGENTA(1.0f, 0.0f, 1.0f, 1.0f);
const Color4F Color4F::BLACK(0.0f, 0.0f, 0.0f, 1.0f);
const Color4F Color4F::ORANGE(1.0f, 0.5f, 0.0f, 1.0f);
// Converted to bytes this gives 165 (165.75 truncated), not the 166 of Color4B::GRAY, so the two
// do not compare equal.
const Color4F Color4F::GRAY(0.65f, 0.65f, 0.65f, 1.0f);

const BlendFunc BlendFunc::DISABLE = {GL_ONE, GL_ZERO};
// The source colour already carries its alpha and is added whole; the non-premultiplied pair below
// multiplies it by alpha first.
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE = {GL_SRC_ALPHA, GL_ONE};

}  // namespace ge
