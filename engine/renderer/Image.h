#pragma once
// Image file bytes turned into pixels in memory, or into compressed texture
// data that the GPU takes directly, ready for a texture to upload.
//
// Files are unwrapped first (the engine's compressed texture container and
// gzip), then their kind is detected by the leading bytes. PNG, JPEG, TIFF and
// WebP are decoded by their libraries; PVR (versions 2 and 3), ETC1 in PKM,
// S3TC in DDS, ATITC in KTX and TGA are read here, decoding in software what
// the GPU cannot take. Pixels can be saved as PNG or JPEG.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/Ref.h"
#include "renderer/Texture2D.h"

namespace ge {

struct BlockLevel;
struct TGAImage;

// One mipmap level: its bytes and their length.
struct MipmapInfo {
    unsigned char* address = nullptr;
    int len = 0;
};

class Image : public Ref {
public:
    // The kinds of file; 9 is not used.
    enum class Format {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        UNKNOWN = 10,
    };

    // The most mipmap levels an image holds.
    static constexpr int kMaxMipmaps = 16;
    // The largest width or height an image may have.
    static constexpr int kMaxDimension = 16384;

    Image();
    ~Image() override;

    // Reads the file found for `path` through the file service's search
    // paths, then decodes it.
    bool initWithImageFile(const std::string& path);
    // Reads the file at a full path without any path resolution (the form the
    // texture cache's loader thread uses).
    bool initWithImageFileThreadSafe(const std::string& fullPath);
    // Decodes the bytes already read from the file at fullPath, which
    // becomes the image's path.
    bool initWithFileBytes(const std::string& fullPath, const unsigned char* data, ssize_t dataLen);
    // Unwraps, detects and decodes a whole file's bytes; the caller keeps its
    // buffer.
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    // Copies width x height RGBA8888 pixels; `dataLen` must cover them.
    // bitsPerComponent is not used.
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int bitsPerComponent,
                         bool preMulti = false);

    unsigned char* getData() const { return _data; }
    ssize_t getDataLen() const { return _dataLen; }
    Format getFileType() const { return _fileType; }
    Texture2D::PixelFormat getRenderFormat() const { return _renderFormat; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    const MipmapInfo* getMipmaps() const { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }

    // The alpha and compressed flags of the render format's row in the
    // pixel-format table; false when the table has no row for it.
    bool hasAlpha() const;
    bool isCompressed() const;

    // The pixel bytes of every image alive (any thread may ask).
    static int64_t getLiveBytes();

    // The bytes an image decoded from this file's bytes will hold, from the
    // header alone (for a wrapped file, the unwrapped length it declares);
    // 0 when the header does not tell.
    static size_t predictDataLen(const unsigned char* data, ssize_t dataLen);

    // Whether version-2 PVR files count as premultiplied (false at start).
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

    // Writes the pixels as a PNG (when the lower-cased path contains ".png")
    // or a JPEG at full quality, replacing the file whole. A PNG keeps the
    // alpha channel unless isToRGB; a JPEG never has one. Only RGBA8888 and
    // RGB888 images can be saved.
    bool saveToFile(const std::string& filename, bool isToRGB = true);

protected:
    static Format detectFormat(const unsigned char* data, ssize_t dataLen);
    bool initWithPngData(const unsigned char* data, ssize_t dataLen);
    bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
    bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
    bool initWithWebpData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen);
    bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
    bool initWithATITCData(const unsigned char* data, ssize_t dataLen);
    bool initWithTGAData(TGAImage* tgaData);

    // Multiplies the colour channels of RGBA8888 data by their alpha.
    void premultipliedAlpha();

private:
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Frees the pixels and levels and returns to the empty state (the file
    // path and the file type stay).
    void releaseContent();
    // Copies `length` bytes into a new data block; false when it cannot be
    // allocated.
    bool copyData(const unsigned char* bytes, size_t length);
    // Makes `length` bytes the data: in place when they lie in the unwrapped
    // buffer of the load that runs (which the image then keeps when the load
    // succeeds), else a copy.
    bool takeData(const unsigned char* bytes, size_t length);
    // Adds one level; false when the mipmap array is full.
    bool addMipmap(unsigned char* address, size_t len);
    // Takes the planned levels of a block-compressed image of straight alpha:
    // kept compressed as compressedFormat when the GPU takes it, otherwise
    // each decoded to RGBA8888 by decode(encoded, out, width, height).
    bool takeBlockLevels(uint32_t width, uint32_t height, const unsigned char* blocks, size_t blocksLen,
                         const BlockLevel* levels, int levelCount, bool gpuTakesIt,
                         Texture2D::PixelFormat compressedFormat,
                         const std::function<void(const unsigned char*, unsigned char*, int, int)>& decode);
    // Counts the pixels of a finished load among the live bytes.
    void countContent();
    // Ends a software decode of every level: level 0's buffer becomes the
    // data and the packed copy is freed.
    void adoptDecodedLevels();
    // The level walk of both PVR versions, after the header: the bytes from
    // `bytes` on become the data, and levelCount levels (or, when 0, as many
    // as the first walkLength bytes hold) are read from it. Each level must
    // lie whole inside walkLength; PVRTC without GPU support and ETC1 are
    // decoded into buffers of their own.
    bool readPVRLevels(Texture2D::PixelFormat fileFormat, uint32_t width, uint32_t height, const unsigned char* bytes,
                       size_t length, size_t walkLength, int levelCount);

    unsigned char* _data = nullptr;
    ssize_t _dataLen = 0;
    // The heap block that holds _data when _data does not start it.
    unsigned char* _dataBlock = nullptr;
    // While a load runs: the buffer its file was unwrapped into, if any.
    unsigned char* _unwrapped = nullptr;
    ssize_t _unwrappedLen = 0;
    int _width = 0;
    int _height = 0;
    // The levels were decoded into buffers of their own.
    bool _unpack = false;
    Format _fileType = Format::UNKNOWN;
    Texture2D::PixelFormat _renderFormat = Texture2D::PixelFormat::NONE;
    MipmapInfo _mipmaps[kMaxMipmaps];
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlpha = true;
    std::string _filePath;
    int64_t _countedBytes = 0;
};

}  // namespace ge
