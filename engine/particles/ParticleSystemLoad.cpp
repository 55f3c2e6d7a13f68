// Reading a particle system from a particle property list, with the texture
// named in it or embedded in it (Base64 of a gzip-compressed image file).
#include <cstdlib>
#include <memory>

#include "base/Base64.h"
#include "base/Log.h"
#include "base/ZipUtils.h"
#include "base/Services.h"
#include "files/FileUtils.h"
#include "gl/Configuration.h"
#include "particles/ParticleSystem.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace ge {

namespace {

// The most bytes an embedded image file may inflate to.
constexpr ssize_t kMaxEmbeddedImageBytes = 16 * 1024 * 1024;

float number(const ValueMap& map, const char* key) { return valueForKey(map, key).asFloat(); }
int integer(const ValueMap& map, const char* key) { return valueForKey(map, key).asInt(); }

// A number read as a float, then truncated to an integer (saturating).
int floatAsInteger(const ValueMap& map, const char* key) { return Value(number(map, key)).asInt(); }

// The prefix and a channel name are joined into the key, so "startColor" reads "startColorRed",
// "startColorGreen", "startColorBlue" and "startColorAlpha".
Color4F colour(const ValueMap& map, const std::string& prefix) {
    return Color4F(number(map, (prefix + "Red").c_str()), number(map, (prefix + "Green").c_str()),
                   number(map, (prefix + "Blue").c_str()), number(map, (prefix + "Alpha").c_str()));
}

// The decoding buffers are released with free rather than delete[], so they need this deleter when
// a unique_ptr owns them.
struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};
using MallocBuffer = std::unique_ptr<unsigned char, FreeDeleter>;

// The image embedded as Base64 of a gzip or zlib stream of an image file, or
// null with a log line when it is damaged or too large to become a texture.
Image* decodeEmbeddedImage(const std::string& text, const std::string& source) {
    unsigned char* raw = nullptr;
    const unsigned int packedLength =
        base64Decode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()), &raw);
    // Ownership is taken before the length is looked at, so every return below frees the buffer,
    // and a pointer left null needs no freeing.
    MallocBuffer packed(raw);
    if (packedLength == 0) {
        log("ParticleSystem: the embedded image of %s is not Base64 data", source.c_str());
        return nullptr;
    }
    unsigned char* inflatedBytes = nullptr;
    // The limit, 16,777,216 bytes, is given to the inflater itself, so a small stream that expands
    // enormously is meant to stop there and not fill memory first.
    const ssize_t length = ZipUtils::inflateMemoryWithLimit(packed.get(), packedLength, &inflatedBytes,
                                                            kMaxEmbeddedImageBytes);
    MallocBuffer inflated(inflatedBytes);
    if (length <= 0) {
        log("ParticleSystem: the embedded image of %s is damaged or larger than %ld bytes", source.c_str(),
            static_cast<long>(kMaxEmbeddedImageBytes));
        return nullptr;
    }
    // The caller receives this reference and must release it. The failure paths below release it
    // themselves before returning null.
    auto* image = new Image();
    if (!image->initWithImageData(inflated.get(), length)) {
        log("ParticleSystem: the embedded image of %s cannot be read", source.c_str());
        image->release();
        return nullptr;
    }
    const int maxSize = Configuration::getInstance()->getMaxTextureSize();
    // A reported maximum of 0 or less skips the check. Otherwise one side over the limit is enough
    // to refuse: with a maximum of 4096, an image of 4097 x 16 is turned down.
    if (maxSize > 0 && (image->getWidth() > maxSize || image->getHeight() > maxSize)) {
        log("ParticleSystem: the embedded image of %s (%d x %d) is larger than a texture can be (%d)",
            source.c_str(), image->getWidth(), image->getHeight(), maxSize);
        image->release();
        return nullptr;
    }
    return image;
}

// The texture file's name, looked for beside the property list.
std::string texturePath(const std::string& name, const std::string& dirname) {
    // With dirname "fx/", the name "img/spark.png" becomes "fx/spark.png", while "fx/spark.png"
    // stays as it is. The whole directory part must equal dirname to be kept, and dirname must end
    // in a slash because it is joined without one.
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        if (!dirname.empty() && name.compare(0, slash + 1, dirname) != 0) {
            return dirname + name.substr(slash + 1);
        }
        return name;
    }
    // An empty name stays empty rather than turning into the bare directory. The texture loader
    // relies on that to skip the file step.
    return !dirname.empty() && !name.empty() ? dirname + name : name;
}

}  // namespace

bool ParticleSystem::initWithFile(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    // The full path is kept for reading the list and for naming it in later log lines about its
    // embedded image.
    _plistFile = files->fullPathForFilename(filename);
    const ValueMap dictionary = files->getValueMapFromFile(_plistFile);
    if (dictionary.empty()) {
        log("ParticleSystem: %s is missing or is not a particle property list", filename.c_str());
        return false;
    }
    const size_t slash = filename.rfind('/');
    // The directory comes from the name as given, not from the full path, and keeps its slash:
    // "fx/fire.plist" gives "fx/", and "fire.plist" gives an empty string.
    const std::string dirname = slash == std::string::npos ? std::string() : filename.substr(0, slash + 1);
    return initWithDictionary(dictionary, dirname);
}

bool ParticleSystem::initWithDictionary(const ValueMap& dictionary, const std::string& dirname) {
    // This must come first: it settles _totalParticles, which the emission rate below divides, and
    // the quads must exist before a texture writes its coordinates into them.
    if (!initWithTotalParticles(integer(dictionary, "maxParticles"))) return false;

    _configName = valueForKey(dictionary, "configName").asString();
    // A non-empty "configName" marks a list written by an editor, which changes how the blend
    // source and three of the radius values are read.
    const bool fromEditor = !_configName.empty();
    _angle = number(dictionary, "angle");
    _angleVar = number(dictionary, "angleVariance");
    _duration = number(dictionary, "duration");
    _blendFunc.src = static_cast<GLenum>(fromEditor ? floatAsInteger(dictionary, "blendFuncSource")
                                                    : integer(dictionary, "blendFuncSource"));
    _blendFunc.dst = static_cast<GLenum>(integer(dictionary, "blendFuncDestination"));
    _startColor = colour(dictionary, "startColor");
    _startColorVar = colour(dictionary, "startColorVariance");
    _endColor = colour(dictionary, "finishColor");
    _endColorVar = colour(dictionary, "finishColorVariance");
    _startSize = number(dictionary, "startParticleSize");
    _startSizeVar = number(dictionary, "startParticleSizeVariance");
    _endSize = number(dictionary, "finishParticleSize");
    _endSizeVar = number(dictionary, "finishParticleSizeVariance");
    setPosition(number(dictionary, "sourcePositionx"), number(dictionary, "sourcePositiony"));
    _posVar = Vec2(number(dictionary, "sourcePositionVariancex"), number(dictionary, "sourcePositionVariancey"));
    _startSpin = number(dictionary, "rotationStart");
    _startSpinVar = number(dictionary, "rotationStartVariance");
    _endSpin = number(dictionary, "rotationEnd");
    _endSpinVar = number(dictionary, "rotationEndVariance");

    // Just the fields of the chosen mode are read. An unknown type fails after many members have
    // been set, so a caller should discard the system on false, as ParticleSystemQuad::create
    // does.
    const int emitterType = integer(dictionary, "emitterType");
    if (emitterType == static_cast<int>(Mode::GRAVITY)) {
        _emitterMode = Mode::GRAVITY;
        _gravity = Vec2(number(dictionary, "gravityx"), number(dictionary, "gravityy"));
        _speed = number(dictionary, "speed");
        _speedVar = number(dictionary, "speedVariance");
        _radialAccel = number(dictionary, "radialAcceleration");
        _radialAccelVar = number(dictionary, "radialAccelVariance");
        _tangentialAccel = number(dictionary, "tangentialAcceleration");
        _tangentialAccelVar = number(dictionary, "tangentialAccelVariance");
        _rotationIsDir = valueForKey(dictionary, "rotationIsDir").asBool();
    } else if (emitterType == static_cast<int>(Mode::RADIUS)) {
        _emitterMode = Mode::RADIUS;
        // Lists written by an editor (with a "configName") keep these three whole.
        auto editorNumber = [&](const char* key) {
            return fromEditor ? static_cast<float>(integer(dictionary, key)) : number(dictionary, key);
        };
        // Particles start at the maximum radius and end at the minimum: 100 and 20 in the list
        // give a start of 100 and an end of 20. In an editor's list 100.75 is read as 100, while
        // the variances keep their fractions.
        _startRadius = editorNumber("maxRadius");
        _startRadiusVar = number(dictionary, "maxRadiusVariance");
        _endRadius = editorNumber("minRadius");
        _endRadiusVar = number(dictionary, "minRadiusVariance");
        _rotatePerSecond = editorNumber("rotatePerSecond");
        _rotatePerSecondVar = number(dictionary, "rotatePerSecondVariance");
    } else {
        log("ParticleSystem: unknown \"emitterType\" %d (0 gravity, 1 radius)", emitterType);
        return false;
    }

    _life = number(dictionary, "particleLifespan");
    _lifeVar = number(dictionary, "particleLifespanVariance");
    // The rate replaces particles as fast as they expire: 300 particles living 2 seconds each give
    // 150 per second.
    _emissionRate = static_cast<float>(_totalParticles) / _life;

    // A system inside a batch node is drawn by the node, so it loads no texture of its own here.
    if (!_batchNode) {
        _opacityModifyRGB = false;
        loadTextureFromDictionary(dictionary, dirname);
        const Value& flipped = valueForKey(dictionary, "yCoordFlipped");
        // A list without the key counts as 1, which differs from a list that states 0.
        _yCoordFlipped = flipped.getType() == Value::Type::NONE ? 1 : flipped.asInt();
    }
    return true;
}

// The texture file first; when it gives nothing, the embedded image. A
// damaged embedded image leaves the system without a texture.
void ParticleSystem::loadTextureFromDictionary(const ValueMap& dictionary, const std::string& dirname) {
    const std::string name = texturePath(valueForKey(dictionary, "textureFileName").asString(), dirname);
    TextureCache* cache = Services::getInstance()->getTextureCache();
    Texture2D* texture = nullptr;
    if (!name.empty()) {
        FileUtils* files = FileUtils::getInstance();
        // A missing file is no error yet, since the embedded image may still supply the texture,
        // so the popup is silenced for this one attempt. The earlier setting is put back, whatever
        // it was.
        const bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        texture = cache->addImage(name);
        files->setPopupNotify(notify);
        if (texture) {
            setTexture(texture);
            return;
        }
    }

    const Value& embedded = valueForKey(dictionary, "textureImageData");
    // Having neither a file nor an embedded image is accepted: initialisation still succeeds, and
    // the quad system draws nothing until it gets a texture.
    if (embedded.getType() == Value::Type::NONE) return;
    const std::string data = embedded.asString();
    if (data.empty()) return;
    const std::string source = _plistFile.empty() ? std::string("a particle property list") : _plistFile;
    Image* image = decodeEmbeddedImage(data, source);
    if (!image) return;
    if (!name.empty()) {
        // The image is cached under the path that gave no file, so later systems naming the same
        // path can share this texture.
        texture = cache->addImage(image, name);
        setTexture(texture);
    } else {
        // No name to cache it under: the system keeps it alone.
        texture = new Texture2D();
        // The reference from new is dropped right after, so the texture lives on only if
        // setTexture took it. A failed initialisation destroys it there.
        if (texture->initWithImage(image)) setTexture(texture);
        texture->release();
    }
    image->release();
}

}  // namespace ge
