/*
 * Uploads pixels or compressed blocks to a GL texture and records the size, format, filters and
 * byte count that describe it. The image and raw-data initialisers end in initWithMipmaps, which
 * creates a new GL name, sends each level and sets the recorded state only once GL has accepted
 * them all. A constant format table supplies the GL enums and decides which formats are accepted.
 * The texture must be bound before its filters are set, and a process-wide byte total follows each
 * upload and destruction. The default shader program is fetched on first request.
 */
#include "renderer/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "base/Log.h"
#include "base/Services.h"
#include "gl/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Image.h"
#include "renderer/TextureContent.h"

namespace ge {

namespace {

// The sum of _uploadedBytes over all textures. setUploadedBytes changes it by differences, and it
// is atomic because any thread may read it.
std::atomic<int64_t> s_liveUploadedBytes{0};

// The GL enums of BGRA and the compressed formats.
constexpr GLenum kBGRA = 0x80E1;
constexpr GLenum kPVRTC4RGB = 0x8C00;
constexpr GLenum kPVRTC2RGB = 0x8C01;
constexpr GLenum kPVRTC4RGBA = 0x8C02;
constexpr GLenum kPVRTC2RGBA = 0x8C03;
constexpr GLenum kDXT1 = 0x83F1;
constexpr GLenum kDXT3 = 0x83F2;
constexpr GLenum kDXT5 = 0x83F3;
constexpr GLenum kETC1 = 0x8D64;
// Compressed formats have no upload format or type.
constexpr GLenum kNone = 0xFFFFFFFF;

using PF = Texture2D::PixelFormat;

// The kNone entries never reach GL: initWithMipmaps sends compressed levels through
// CompressedTexImage2D, which takes neither value, and updateWithData refuses compressed formats.
Texture2D::PixelFormatInfoMap buildTable() {
    return {
        {PF::BGRA8888, {kBGRA, kBGRA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PF::RGBA8888, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PF::RGBA4444, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {PF::RGB5A1, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {PF::RGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {PF::RGB888, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
        {PF::A8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
        {PF::I8, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
        {PF::AI88, {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
        {PF::PVRTC2, {kPVRTC2RGB, kNone, kNone, 2, true, false}},
        {PF::PVRTC2A, {kPVRTC2RGBA, kNone, kNone, 2, true, true}},
        {PF::PVRTC4, {kPVRTC4RGB, kNone, kNone, 4, true, false}},
        {PF::PVRTC4A, {kPVRTC4RGBA, kNone, kNone, 4, true, true}},
        // DDS images keep their blocks only when the driver reports S3TC.
        {PF::S3TC_DXT1, {kDXT1, kNone, kNone, 4, true, true}},
        {PF::S3TC_DXT3, {kDXT3, kNone, kNone, 8, true, true}},
        {PF::S3TC_DXT5, {kDXT5, kNone, kNone, 8, true, true}},
        // ETC1 images keep their blocks only when the driver reports ETC1.
        {PF::ETC, {kETC1, kNone, kNone, 4, true, false}},
    };
}

PF s_defaultAlphaPixelFormat = PF::AUTO;

bool isS3TC(PF format) { return format == PF::S3TC_DXT1 || format == PF::S3TC_DXT3 || format == PF::S3TC_DXT5; }

bool isPVRTC(PF format) {
    return format == PF::PVRTC2 || format == PF::PVRTC2A || format == PF::PVRTC4 || format == PF::PVRTC4A;
}

// Whether the driver takes compressed data in this format.
bool driverTakes(PF format) {
    Configuration* config = Configuration::getInstance();
    if (isS3TC(format)) return config->supportsS3TC();
    if (isPVRTC(format)) return config->supportsPVRTC();
    if (format == PF::ETC) return config->supportsETC();
    return config->supportsPVRTC() || config->supportsETC() || config->supportsS3TC() || config->supportsATITC();
}

}  // namespace

// ---- the table and the default format ----------------------------------

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap() {
    // The language makes this first-use initialisation thread-safe, so the loader thread and the
    // main thread may both arrive here first. Later reads need no lock because the table is
    // constant.
    static const PixelFormatInfoMap table = buildTable();
    return table;
}

const Texture2D::PixelFormatInfo* Texture2D::findPixelFormatInfo(PixelFormat format) {
    const auto& table = getPixelFormatInfoMap();
    auto it = table.find(format);
    // The pointer stays valid while the table lives, since no row is added or removed after it is
    // built.
    return it == table.end() ? nullptr : &it->second;
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { s_defaultAlphaPixelFormat = format; }

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return s_defaultAlphaPixelFormat; }

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format) {
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    return info ? unsigned(info->bpp) : 0u;
}

unsigned int Texture2D::getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(_pixelFormat); }

int Texture2D::unpackAlignmentFor(int pixelsWide, int bitsPerPixel) {
    // Picks the largest alignment that divides the row, so GL expects no padding between tightly
    // packed rows. Five pixels of 32 bits make 20 bytes and give 4; three pixels of 24 bits make 9
    // bytes and give 1.
    const long bytesPerRow = long(pixelsWide) * bitsPerPixel / 8;
    if (bytesPerRow % 8 == 0) return 8;
    if (bytesPerRow % 4 == 0) return 4;
    if (bytesPerRow % 2 == 0) return 2;
    return 1;
}

// ---- life cycle -----------------------------------------------------------

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    if (_shaderProgram) _shaderProgram->release();
    if (_name != 0) {
        // A later texture given the same name starts with nothing known.
        noteTextureContentChanged(_name);
        GL::deleteTexture(_name);
    }
    // Takes this texture's share out of the live total.
    setUploadedBytes(0);
}

int64_t Texture2D::getLiveUploadedBytes() { return s_liveUploadedBytes.load(); }

// Adds only the change to the total: going from 4096 to 1024 bytes adds -3072. Writing
// _uploadedBytes directly would put the two out of step.
void Texture2D::setUploadedBytes(int64_t bytes) {
    s_liveUploadedBytes += bytes - _uploadedBytes;
    _uploadedBytes = bytes;
}

std::string Texture2D::getDescription() const {
    char text[160];
    std::snprintf(text, sizeof text, "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                  _name, long(_pixelsWide), long(_pixelsHigh), double(_maxS), double(_maxT));
    return text;
}

Size Texture2D::getContentSize() const {
    // _contentSize is kept in pixels, so 100 pixels at a scale factor of 2 are reported as 50
    // points. The division happens on each call and follows a later change of the factor.
    const float scale = Services::getInstance()->getContentScaleFactor();
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

// The answer comes from the format's row, not from the pixels: a fully opaque RGBA8888 picture
// still reports alpha, while A8 reports none because its flag is off.
bool Texture2D::hasAlpha() const {
    const PixelFormatInfo* info = findPixelFormatInfo(_pixelFormat);
    return info != nullptr && info->alpha;
}

GLProgram* Texture2D::getGLProgram() const {
    // The flag is cleared before the lookup, so the cache is asked once per upload even if it
    // returns null. The members are mutable because this const getter fills them in.
    if (_builtInProgramPending) {
        _builtInProgramPending = false;
        _shaderProgram = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture");
        // The texture holds its own reference, which setGLProgram or the destructor releases.
        if (_shaderProgram) _shaderProgram->retain();
    }
    return _shaderProgram;
}

void Texture2D::setGLProgram(GLProgram* program) {
    // Cleared even when the program is unchanged, so an explicit choice, null included, is not
    // replaced by the built-in program later.
    _builtInProgramPending = false;
    if (program == _shaderProgram) return;
    // Retaining the new program before releasing the old one keeps it alive if the old one held
    // the last other reference to it.
    if (program) program->retain();
    if (_shaderProgram) _shaderProgram->release();
    _shaderProgram = program;
}

// ---- upload -----------------------------------------------------------------

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                             int pixelsHigh, const Size& /*contentSize*/) {
    // Wraps the pixels as a single level. The const is cast away only to fit MipmapInfo's pointer
    // type; the upload path just reads through it.
    MipmapInfo level;
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    level.len = int(dataLen);
    return initWithMipmaps(&level, 1, pixelFormat, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int count, PixelFormat pixelFormat, int pixelsWide,
                                int pixelsHigh) {
    if (count < 1 || mipmaps == nullptr) return false;
    const PixelFormatInfo* info = findPixelFormatInfo(pixelFormat);
    if (info == nullptr) {
        log("Texture2D: pixel format %d cannot be uploaded", int(pixelFormat));
        return false;
    }
    // The table has rows for compressed formats whatever the driver can do, so support is checked
    // separately, before any existing texture is deleted.
    if (info->compressed && !driverTakes(pixelFormat)) {
        log("Texture2D: the GL driver takes no compressed textures in format %d", int(pixelFormat));
        return false;
    }

    // With several levels one alignment must suit every width. A 6-pixel RGB565 row is 12 bytes
    // and would allow 4, but the next level's 3 pixels make 6 bytes, which GL would then read as
    // 8. Alignment 1 fits them all.
    const int alignment = (info->compressed || count > 1) ? 1 : unpackAlignmentFor(pixelsWide, info->bpp);
    gl().PixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    // A repeated upload replaces the GL texture instead of reusing its name, and the old bytes
    // leave the total before the new levels are added.
    if (_name != 0) {
        GL::deleteTexture(_name);
        _name = 0;
        setUploadedBytes(0);
    }
    gl().GenTextures(1, &_name);
    GL::bindTexture2D(_name);

    // Must be set before applyFilters, which chooses the minifying filter from it. A mipmap filter
    // on a texture with only one level would leave it incomplete, and it would not sample
    // properly.
    _hasMipmaps = count > 1;
    applyFilters();
    // OpenGL ES 2.0 requires clamping to the edge for sizes that are not powers of two, unless an
    // extension lifts that limit.
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    gl().GetError();  // start from a clean error state
    noteTextureContentChanged(_name);
    int w = pixelsWide;
    int h = pixelsHigh;
    for (int i = 0; i < count; ++i) {
        const MipmapInfo& level = mipmaps[i];
        if (info->compressed) {
            gl().CompressedTexImage2D(GL_TEXTURE_2D, i, info->internalFormat, w, h, 0, level.len, level.address);
        } else {
            gl().TexImage2D(GL_TEXTURE_2D, i, GLint(info->internalFormat), w, h, 0, info->format, info->type,
                            level.address);
        }
        const GLenum error = gl().GetError();
        // Levels accepted before the failing one stay counted, and the new name stays in _name, so
        // the next upload or the destructor deletes it.
        if (error != GL_NO_ERROR) {
            log("Texture2D: GL error 0x%04x uploading level %d (%d x %d, format %d)", error, i, w, h,
                int(pixelFormat));
            return false;
        }
        // Compressed levels count their given length; others are computed from their size, so 64 x
        // 32 in RGB565 adds 64 * 32 * 16 / 8 = 4096 bytes. The 64-bit casts keep the product from
        // overflowing an int.
        setUploadedBytes(_uploadedBytes +
                         (info->compressed ? int64_t(level.len) : int64_t(w) * int64_t(h) * info->bpp / 8));
        // Each side halves, rounding down, but never drops below 1: 8 x 2 is followed by 4 x 1, 2
        // x 1 and 1 x 1. The caller's levels must have these sizes.
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }

    // Runs after the content-changed notes for this name, so the recorded coverage describes the
    // new pixels.
    measureCoverage(mipmaps, count, pixelFormat, pixelsWide, pixelsHigh, alignment);
    _contentSize = Size(float(pixelsWide), float(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    _maxS = _maxT = 1.0f;
    // Reset on every upload; a caller that knows better, such as initWithImage, must set it
    // afterwards.
    _hasPremultipliedAlpha = false;
    // This call clears the pending flag, so the flag has to be raised after it, not before.
    setGLProgram(nullptr);
    _builtInProgramPending = true;
    return true;
}

// Where the picture is clear or opaque, for the renderer (one level of the
// formats with 8 bits a channel or 16-bit pixels; others stay unknown).
void Texture2D::measureCoverage(const MipmapInfo* mipmaps, int count, PixelFormat format, int width, int height,
                                int alignment) const {
    // A null address only reserves storage in GL, so there are no pixels to measure.
    if (count != 1 || !mipmaps[0].address) return;
    int bytes = 0;
    // Selects the alpha bits of a 16-bit pixel. It stays 0 for RGB565, which has no alpha, and for
    // the 3- and 4-byte formats, which are not read as 16-bit values.
    uint16_t alphaMask = 0;
    switch (format) {
        case PixelFormat::RGBA8888:
        case PixelFormat::BGRA8888: bytes = 4; break;
        case PixelFormat::RGB888: bytes = 3; break;
        case PixelFormat::RGB565: bytes = 2; break;
        case PixelFormat::RGBA4444: bytes = 2, alphaMask = 0x000f; break;
        case PixelFormat::RGB5A1: bytes = 2, alphaMask = 0x0001; break;
        case PixelFormat::AI88: bytes = 2, alphaMask = 0xff00; break;  // grey byte first, alpha second
        default: return;
    }
    // Rounds the row up to the unpack alignment, as GL does when reading it. Six RGB565 pixels at
    // alignment 4 give (12 + 3) / 4 * 4 = 12 bytes.
    const int stride = (width * bytes + alignment - 1) / alignment * alignment;
    // If the stated length is shorter than the rows need, measuring would read past the buffer, so
    // the coverage stays unknown.
    if (static_cast<int64_t>(stride) * height > static_cast<int64_t>(mipmaps[0].len)) return;
    setTextureCoverage(_name, measureTextureCoverage(mipmaps[0].address, width, height, stride, bytes, alphaMask));
}

bool Texture2D::initWithImage(Image* image) { return initWithImage(image, s_defaultAlphaPixelFormat); }

bool Texture2D::initWithImage(Image* image, PixelFormat pixelFormat) {
    if (image == nullptr) return false;
    // The image's own size is that of level 0, the largest, so this check covers the smaller
    // levels too.
    const int maxSize = Configuration::getInstance()->getMaxTextureSize();
    if (image->getWidth() > maxSize || image->getHeight() > maxSize) {
        log("Texture2D: image of %d x %d is larger than the largest texture (%d x %d)", image->getWidth(),
            image->getHeight(), maxSize, maxSize);
        return false;
    }
    const PixelFormat own = image->getRenderFormat();
    if (pixelFormat == PixelFormat::NONE || pixelFormat == PixelFormat::AUTO) pixelFormat = own;

    // Mipmapped images go up in their own format; the requested one is not applied to them.
    if (image->getNumberOfMipmaps() > 1) {
        initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), own, image->getWidth(),
                        image->getHeight());
        return true;
    }
    // Compressed blocks also keep their own format, since they are passed to the driver as they
    // are.
    if (image->isCompressed()) {
        // Level 0's own length: the data may hold trailing bytes the driver
        // would refuse as a wrong image size.
        if (image->getNumberOfMipmaps() == 1) {
            initWithMipmaps(image->getMipmaps(), 1, own, image->getWidth(), image->getHeight());
        } else {
            initWithData(image->getData(), image->getDataLen(), own, image->getWidth(), image->getHeight(),
                         Size(float(image->getWidth()), float(image->getHeight())));
        }
        return true;
    }

    unsigned char* converted = nullptr;
    ssize_t convertedLen = 0;
    const PixelFormat uploaded =
        convertDataToFormat(image->getData(), image->getDataLen(), own, pixelFormat, &converted, &convertedLen);
    initWithData(converted, convertedLen, uploaded, image->getWidth(), image->getHeight(),
                 Size(float(image->getWidth()), float(image->getHeight())));
    // The conversion may hand back the image's own buffer, which still belongs to the image. Only
    // a separate buffer is freed, and that can happen right away because GL has copied the pixels.
    if (converted != image->getData()) std::free(converted);
    // Has to follow the upload, which resets the flag to false.
    _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    return true;
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
    if (_name == 0) return false;
    const PixelFormatInfo* info = findPixelFormatInfo(_pixelFormat);
    // Compressed rows hold no upload format or type to pass to TexSubImage2D.
    if (info == nullptr || info->compressed) return false;
    GL::bindTexture2D(_name);
    // The data must be in the texture's current format, because nothing is converted here.
    gl().TexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->format, info->type, data);
    // Coverage measured at upload may no longer match the pixels, and it is not measured again
    // here.
    noteTextureContentChanged(_name);
    return true;
}

// ---- filters ----------------------------------------------------------------

void Texture2D::applyFilters() const {
    // The texture must already be bound, because TexParameteri acts on the current binding. With
    // mipmaps, both minifying filters pick the single nearest level and differ only in how they
    // sample inside it. Magnifying has no mipmap variants.
    GLint minFilter;
    if (_hasMipmaps) {
        minFilter = _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    } else {
        minFilter = _antialiasEnabled ? GL_LINEAR : GL_NEAREST;
    }
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    noteTextureContentChanged(_name);
}

void Texture2D::setAntiAliasTexParameters() {
    // The flag is also kept when there is no GL texture yet; the next upload then applies it
    // through applyFilters. An unchanged setting costs no GL call.
    if (_antialiasEnabled) return;
    _antialiasEnabled = true;
    if (_name == 0) return;
    GL::bindTexture2D(_name);
    applyFilters();
}

void Texture2D::setAliasTexParameters() {
    if (!_antialiasEnabled) return;
    _antialiasEnabled = false;
    if (_name == 0) return;
    GL::bindTexture2D(_name);
    applyFilters();
}

}  // namespace ge
