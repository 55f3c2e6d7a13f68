#pragma once
// A GL texture with what the engine needs to know about it (pixel format,
// size, content size, premultiplied alpha, mipmaps, filtering), and the
// texture pixel formats with their table.
//
// Textures are uploaded from decoded images, raw pixels or a list of mipmap
// levels; uncompressed pixels are converted on the CPU into the requested
// format on the way. Main thread only, except the pixel-format table, which
// the texture loader thread reads too.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

#include "base/Ref.h"
#include "gl/GLFunctions.h"
#include "math/Geometry.h"

namespace ge {

class GLProgram;
class Image;
struct FontDefinition;
struct MipmapInfo;

class Texture2D : public Ref {
public:
    enum class PixelFormat : int32_t {
        NONE = -1,  // not yet known
        AUTO = 0,   // take the image's own format
        BGRA8888 = 1,
        RGBA8888 = 2,
        RGB888 = 3,
        RGB565 = 4,
        A8 = 5,
        I8 = 6,
        AI88 = 7,
        RGBA4444 = 8,
        RGB5A1 = 9,
        PVRTC4 = 10,
        PVRTC4A = 11,
        PVRTC2 = 12,
        PVRTC2A = 13,
        ETC = 14,
        S3TC_DXT1 = 15,
        S3TC_DXT3 = 16,
        S3TC_DXT5 = 17,
        ATC_RGB = 18,
        ATC_EXPLICIT_ALPHA = 19,
        ATC_INTERPOLATED_ALPHA = 20,
    };

    struct PixelFormatInfo {
        GLenum internalFormat;
        GLenum format;
        GLenum type;
        int bpp;
        bool compressed;
        bool alpha;
    };

    using PixelFormatInfoMap = std::map<PixelFormat, const PixelFormatInfo>;

    // The formats a texture can be uploaded in, with their GL enums, bits per
    // pixel and the compressed and alpha flags. Built on first use, then
    // never changed. ATC has no row: images in that format are decoded in
    // software. The S3TC and ETC rows are used only when the driver reports
    // the format; otherwise those images are decoded in software too.
    static const PixelFormatInfoMap& getPixelFormatInfoMap();

    // The row of `format`, or null when the table has none.
    static const PixelFormatInfo* findPixelFormatInfo(PixelFormat format);

    // The process-wide format that image uploads convert into (AUTO: keep the
    // image's own format). Main thread only.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    // Sets the default alpha pixel format for its lifetime, then puts the one
    // before it back.
    class DefaultAlphaPixelFormatScope {
    public:
        explicit DefaultAlphaPixelFormatScope(PixelFormat format) : _kept(getDefaultAlphaPixelFormat()) {
            setDefaultAlphaPixelFormat(format);
        }
        ~DefaultAlphaPixelFormatScope() { setDefaultAlphaPixelFormat(_kept); }
        DefaultAlphaPixelFormatScope(const DefaultAlphaPixelFormatScope&) = delete;
        DefaultAlphaPixelFormatScope& operator=(const DefaultAlphaPixelFormatScope&) = delete;

    private:
        PixelFormat _kept;
    };

    // Converts dataLen bytes of `source` pixels into `target`. The output is
    // the input itself (and the source format is returned) when nothing
    // converts; otherwise a new malloc'd buffer the caller frees, and the
    // target format is returned.
    static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat source,
                                           PixelFormat target, unsigned char** outData, ssize_t* outDataLen);

    Texture2D();
    ~Texture2D() override;

    virtual std::string getDescription() const;

    // One level; contentSize is not used (the content size becomes the
    // pixel size).
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    // Uploads count levels, halving the size after each.
    bool initWithMipmaps(const MipmapInfo* mipmaps, int count, PixelFormat pixelFormat, int pixelsWide,
                         int pixelsHigh);
    // Uploads the image in the default alpha pixel format.
    bool initWithImage(Image* image);
    // Uploads the image converted into pixelFormat (NONE and AUTO: its own).
    bool initWithImage(Image* image, PixelFormat pixelFormat);

    // The text rendered in the definition's system font (size, dimensions
    // and stroke times the content scale factor, no shadow), converted into
    // the default alpha pixel format. False for a null or empty text or when
    // nothing can be rendered.
    bool initWithString(const char* text, const FontDefinition& textDefinition);

    // Replaces a rectangle of level 0; false without a GL texture.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    // Linear (antialias) or nearest filtering.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool isAntialiased() const { return _antialiasEnabled; }

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    GLuint getName() const { return _name; }
    float getMaxS() const { return _maxS; }
    float getMaxT() const { return _maxT; }
    void setMaxS(float maxS) { _maxS = maxS; }
    void setMaxT(float maxT) { _maxT = maxT; }
    const Size& getContentSizeInPixels() const { return _contentSize; }
    // The content size in points (pixels over the content scale factor).
    Size getContentSize() const;
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    // Whether the texture's format has alpha (table's alpha column).
    bool hasAlpha() const;

    // An upload gives the texture the built-in "ShaderPositionTexture",
    // which is built when first asked for here: nothing the game draws uses
    // it, so an upload compiles no program.
    GLProgram* getGLProgram() const;
    // Retains the new program, releases the old one.
    void setGLProgram(GLProgram* program);

    // Bits per pixel of the texture's own format; 0 for AUTO and NONE.
    unsigned int getBitsPerPixelForFormat() const;
    // Bits per pixel of any format; 0 when the table has no row.
    static unsigned int getBitsPerPixelForFormat(PixelFormat format);

    // The unpack alignment a single uncompressed level of that width uses.
    static int unpackAlignmentFor(int pixelsWide, int bitsPerPixel);

    // The bytes of every level this texture gave the GL driver, which keeps
    // its own copy; and those of every texture alive (any thread may ask).
    int64_t getUploadedBytes() const { return _uploadedBytes; }
    static int64_t getLiveUploadedBytes();

private:
    void measureCoverage(const MipmapInfo* mipmaps, int count, PixelFormat format, int width, int height,
                         int alignment) const;
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    void applyFilters() const;

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    mutable GLProgram* _shaderProgram = nullptr;
    mutable bool _builtInProgramPending = false;  // the upload's program, not yet asked for
    bool _antialiasEnabled = true;
    int64_t _uploadedBytes = 0;
    void setUploadedBytes(int64_t bytes);
};

}  // namespace ge
