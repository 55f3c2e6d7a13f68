// JPEG reading and writing through libjpeg.
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <cstdlib>
#include <csetjmp>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

#include "base/Log.h"
#include "base/PagedBlock.h"
#include "renderer/Image.h"
#include "renderer/ImageCodecs.h"

namespace ge {

namespace {

// The standard error manager, with its exit routine returning to the reader.
struct JpegError {
    // Must stay the first member: jpegErrorExit casts the library's pointer to this manager back
    // to the whole JpegError.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// libjpeg expects this routine not to return, so the message is logged first and the jump then
// makes the setjmp in readJpeg or writeJpeg yield 1.
void jpegErrorExit(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, message);
    log("Image: JPEG error: %s", message);
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Warnings are ignored, except the end of the data before the end of the
// image: the file was cut off, and the load fails.
void jpegMessage(j_common_ptr cinfo, int level) {
    // Level -1 is a warning, 0 and up are trace messages. Raising the warning as an error ends in
    // jpegErrorExit.
    if (level == -1 && cinfo->err->msg_code == JWRN_JPEG_EOF) cinfo->err->error_exit(cinfo);
}

// The working memory a single decode may take.
constexpr long kMaxJpegMemory = 512L * 1024 * 1024;

// Lives in the caller's frame, so the pixel pointer survives a long jump out of readJpeg and can
// still be freed.
struct JpegResult {
    unsigned char* pixels;
    size_t size;
    JDIMENSION width;
    JDIMENSION height;
    bool grey;
};

// Decodes into RGB or grey rows, top first. False after any library error;
// the caller frees what the result holds.
bool readJpeg(jpeg_decompress_struct* cinfo, JpegError* error, const unsigned char* data, size_t size,
              JpegResult* result) {
    // Has to precede the first libjpeg call, since even creating the decompressor can raise an
    // error.
    if (setjmp(error->jump)) return false;
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = kMaxJpegMemory;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(cinfo, TRUE);
    result->grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
    cinfo->out_color_space = result->grey ? JCS_GRAYSCALE : JCS_RGB;
    // Tested before jpeg_start_decompress, which allocates working buffers from these dimensions.
    // ERREXIT does not return.
    if (cinfo->image_width > JDIMENSION(Image::kMaxDimension) || cinfo->image_height > JDIMENSION(Image::kMaxDimension))
        ERREXIT(cinfo, JERR_IMAGE_TOO_BIG);
    jpeg_start_decompress(cinfo);

    result->width = cinfo->output_width;
    result->height = cinfo->output_height;
    // One component for grey, three for RGB, without padding: an RGB row 100 pixels wide takes 300
    // bytes.
    const size_t rowBytes = size_t(cinfo->output_width) * size_t(cinfo->output_components);
    result->size = rowBytes * cinfo->output_height;
    result->pixels = static_cast<unsigned char*>(allocatePagedBlock(result->size > 0 ? result->size : 1));
    if (result->pixels == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = result->pixels + size_t(cinfo->output_scanline) * rowBytes;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    // Reads on to the end marker, so a load can still fail here with all rows decoded.
    jpeg_finish_decompress(cinfo);
    return true;
}

// libjpeg stores the final address and size here when jpeg_finish_compress runs; the size means
// nothing before that.
struct JpegSink {
    unsigned char* buffer;
    unsigned long size;
};

bool writeJpeg(jpeg_compress_struct* cinfo, JpegError* error, const uint8_t* pixels, int width, int height,
               int quality, JpegSink* sink) {
    if (setjmp(error->jump)) return false;
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, &sink->buffer, &sink->size);
    cinfo->image_width = JDIMENSION(width);
    cinfo->image_height = JDIMENSION(height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    // Needs in_color_space set, and overwrites quality and sampling factors, so both are set after
    // it.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    // Full colour resolution: no chroma subsampling.
    for (int c = 0; c < cinfo->num_components; ++c) {
        // The defaults halve chroma both ways; with 1 x 1 factors a 16 x 16 picture keeps 16 x 16
        // chroma samples, not 8 x 8.
        cinfo->comp_info[c].h_samp_factor = 1;
        cinfo->comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(cinfo, TRUE);
    const size_t rowBytes = size_t(width) * 3;
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels) + size_t(cinfo->next_scanline) * rowBytes;
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

}  // namespace

// The image's fields are assigned after a complete decode, so a failed one leaves them untouched.
// On success _data takes over the paged block.
bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen) {
    jpeg_decompress_struct cinfo{};
    JpegError error{};
    // Fills in all the default routines, so the replacements must come after it.
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegMessage;

    JpegResult result{};
    bool ok = readJpeg(&cinfo, &error, data, size_t(dataLen), &result);
    jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        freePagedBlock(result.pixels);
        return false;
    }
    _renderFormat = result.grey ? Texture2D::PixelFormat::I8 : Texture2D::PixelFormat::RGB888;
    _width = int(result.width);
    _height = int(result.height);
    _data = result.pixels;
    _dataLen = ssize_t(result.size);
    _hasPremultipliedAlpha = false;
    return true;
}

// Expects tightly packed RGB rows of width * 3 bytes, top first.
bool encodeJPEG(const uint8_t* pixels, int width, int height, int quality, std::vector<uint8_t>& out) {
    out.clear();
    jpeg_compress_struct cinfo{};
    JpegError error{};
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    JpegSink sink{nullptr, 0};
    bool ok = writeJpeg(&cinfo, &error, pixels, width, height, quality, &sink);
    jpeg_destroy_compress(&cinfo);
    if (ok) {
        try {
            // Copies out of libjpeg's own buffer; a failed allocation becomes a false result, so
            // the buffer is still freed below.
            out.assign(sink.buffer, sink.buffer + sink.size);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    std::free(sink.buffer);
    return ok;
}

}  // namespace ge
