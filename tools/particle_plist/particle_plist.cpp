// particle-plist: writes particle property lists with their particle picture
// embedded as a particle editor saves it ("textureImageData": Base64 of the
// gzip-compressed PNG file).
//   particle-plist OUTPUT_DIR
// Writes "sparks.plist" (gravity mode: sparks thrown upwards, falling back)
// and "swirl.plist" (radius mode: a ring that turns and closes in). Their
// "textureFileName" names no file, so the embedded picture is what loads.
// The output is the same on every run.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Base64.h"
#include "base/Value.h"
#include "files/PropertyList.h"
#include "files/AtomicFile.h"
#include "renderer/ImageCodecs.h"

namespace {

using ge::Value;
using ge::ValueMap;

// A white dot of size x size pixels: opaque within 60 % of its radius,
// fading to clear at the edge (straight alpha).
std::vector<uint8_t> dotPixels(int size) {
    // The buffer holds four bytes a pixel, so the 16 pixel dot that main asks for takes 1024
    // bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(size * size) * 4);
    // Pixel positions run from 0 to size - 1, so the middle lies at 7.5 for size 16, between two
    // pixels, and the dot comes out symmetrical.
    const float centre = (size - 1) * 0.5f;
    const float radius = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x - centre, y - centre) / radius;
            // The ramp is 1 or more up to d = 0.6 and reaches 0 at d = 1. The clamp matters at
            // both ends: the centre would give about 2.3, and a corner of the 16 pixel dot, where
            // d is about 1.33, would give a negative alpha.
            const float alpha = std::clamp((1.0f - d) / 0.4f, 0.0f, 1.0f);
            uint8_t* p = &pixels[static_cast<size_t>(y * size + x) * 4];
            // Clear pixels stay white too. With straight alpha, a filter that blends neighbouring
            // pixels would otherwise draw a dark rim into the faded edge.
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
        }
    }
    return pixels;
}

// The bytes as one gzip member, or empty on failure.
std::vector<uint8_t> gzip(const std::vector<uint8_t>& bytes) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    // That default header carries no file name and a time of zero, which keeps the bytes equal
    // between runs.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound gives the largest size that a single finishing call can need, so no loop that
    // enlarges the buffer is necessary.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // All input is present, so one call with Z_FINISH has to end the stream. Z_OK here would mean
    // that output space ran out, and the last line turns it into an empty result.
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : std::vector<uint8_t>();
}

// The embedded form of a picture of the dot, or empty on failure.
std::string embeddedDot(int size) {
    std::vector<uint8_t> png;
    // The temporary pixel vector lives until the end of the whole condition, so its data pointer
    // stays valid during the call.
    if (!ge::encodePNG(dotPixels(size).data(), size, size, 4, png)) return {};
    const std::vector<uint8_t> packed = gzip(png);
    if (packed.empty()) return {};
    char* text = nullptr;
    // The encoder allocates the text and this function owns it: it is copied into a string first
    // and then released with free, which also accepts null.
    const unsigned int length = ge::base64Encode(packed.data(), static_cast<unsigned int>(packed.size()), &text);
    // Without text the result is an empty string, the same sign of failure as the earlier returns,
    // and main tests for it.
    std::string result = text ? std::string(text, length) : std::string();
    std::free(text);
    return result;
}

// The prefix is joined to four fixed endings, so "startColor" fills "startColorRed" to
// "startColorAlpha". The callers give channels as fractions from 0 to 1.
void setColour(ValueMap& map, const std::string& prefix, double r, double g, double b, double a) {
    map[prefix + "Red"] = Value(r);
    map[prefix + "Green"] = Value(g);
    map[prefix + "Blue"] = Value(b);
    map[prefix + "Alpha"] = Value(a);
}

// What both lists share; the callers set the rest.
ValueMap commonSettings(const std::string& name, int maxParticles, const std::string& picture) {
    ValueMap map;
    map["configName"] = Value(name);
    map["maxParticles"] = Value(maxParticles);
    map["duration"] = Value(-1.0);
    map["blendFuncSource"] = Value(770);  // source alpha
    map["blendFuncDestination"] = Value(1);  // one: additive
    map["sourcePositionx"] = Value(0.0);
    map["sourcePositiony"] = Value(0.0);
    map["rotationStart"] = Value(0.0);
    map["rotationStartVariance"] = Value(0.0);
    map["rotationEnd"] = Value(0.0);
    map["rotationEndVariance"] = Value(0.0);
    map["textureFileName"] = Value(name + "_dot.png");
    map["textureImageData"] = Value(picture);
    map["yCoordFlipped"] = Value(1);
    return map;
}

ValueMap sparks(const std::string& picture) {
    ValueMap map = commonSettings("sparks", 200, picture);
    map["emitterType"] = Value(0);
    map["angle"] = Value(90.0);
    map["angleVariance"] = Value(30.0);
    setColour(map, "startColor", 1.0, 0.8, 0.3, 1.0);
    setColour(map, "startColorVariance", 0.0, 0.1, 0.1, 0.0);
    // The final alpha of 0 lets a spark fade out instead of vanishing at the end of its life.
    setColour(map, "finishColor", 1.0, 0.2, 0.0, 0.0);
    setColour(map, "finishColorVariance", 0.0, 0.0, 0.0, 0.0);
    map["startParticleSize"] = Value(12.0);
    map["startParticleSizeVariance"] = Value(4.0);
    map["finishParticleSize"] = Value(4.0);
    map["finishParticleSizeVariance"] = Value(0.0);
    map["sourcePositionVariancex"] = Value(8.0);
    map["sourcePositionVariancey"] = Value(0.0);
    map["gravityx"] = Value(0.0);
    map["gravityy"] = Value(-200.0);
    map["speed"] = Value(180.0);
    map["speedVariance"] = Value(40.0);
    map["radialAcceleration"] = Value(0.0);
    map["radialAccelVariance"] = Value(0.0);
    map["tangentialAcceleration"] = Value(0.0);
    map["tangentialAccelVariance"] = Value(0.0);
    map["rotationIsDir"] = Value(false);
    map["particleLifespan"] = Value(1.2);
    map["particleLifespanVariance"] = Value(0.3);
    return map;
}

// Uses the radius keys in place of gravity and speed. An angle variance of 180 covers the full
// circle, and the radius shrinks from about 60 to 0 over the lifespan. At 180 degrees a second,
// the middle lifespan of 2 s makes one full turn.
ValueMap swirl(const std::string& picture) {
    ValueMap map = commonSettings("swirl", 100, picture);
    map["emitterType"] = Value(1);
    map["angle"] = Value(0.0);
    map["angleVariance"] = Value(180.0);
    setColour(map, "startColor", 0.3, 0.6, 1.0, 1.0);
    setColour(map, "startColorVariance", 0.1, 0.1, 0.0, 0.0);
    setColour(map, "finishColor", 0.8, 0.9, 1.0, 0.2);
    setColour(map, "finishColorVariance", 0.0, 0.0, 0.0, 0.0);
    map["startParticleSize"] = Value(10.0);
    map["startParticleSizeVariance"] = Value(2.0);
    map["finishParticleSize"] = Value(-1.0);
    map["finishParticleSizeVariance"] = Value(0.0);
    map["sourcePositionVariancex"] = Value(0.0);
    map["sourcePositionVariancey"] = Value(0.0);
    map["maxRadius"] = Value(60.0);
    map["maxRadiusVariance"] = Value(10.0);
    map["minRadius"] = Value(0.0);
    map["minRadiusVariance"] = Value(0.0);
    map["rotatePerSecond"] = Value(180.0);
    map["rotatePerSecondVariance"] = Value(30.0);
    map["particleLifespan"] = Value(2.0);
    map["particleLifespanVariance"] = Value(0.5);
    return map;
}

// The whole list is turned into text before the file is touched, so a list that cannot be
// converted leaves the target as it was.
bool writeList(const std::string& path, const ValueMap& map) {
    std::string text;
    if (!ge::writePropertyList(map, text)) return false;
    return ge::writeFileAtomically(path, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: particle-plist OUTPUT_DIR\n");
        return 2;
    }
    // The directory is only joined to the names, not created: "out" gives "out/sparks.plist".
    const std::string dir = std::string(argv[1]) + "/";
    // The picture is made once and both lists embed the same text.
    const std::string picture = embeddedDot(16);
    if (picture.empty()) {
        std::fprintf(stderr, "particle-plist: the particle picture could not be made\n");
        return 1;
    }
    // The second list is not tried when the first fails. When only the second fails, sparks.plist
    // remains in place.
    if (!writeList(dir + "sparks.plist", sparks(picture)) || !writeList(dir + "swirl.plist", swirl(picture))) {
        std::fprintf(stderr, "particle-plist: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
