// Fuzz target: any bytes through Image::initWithImageData. A load either
// fails or gives data and levels that can be read whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "renderer/Image.h"

namespace {

// Reads every byte, so that the sanitizers see a buffer shorter than it claims.
unsigned readAll(const unsigned char* bytes, long length) {
    unsigned sum = 0;
    for (long i = 0; i < length; ++i) sum += bytes[i];
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Failed loads log a line each; keep them off the fuzzer's output.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* image = new ge::Image();
    if (image->initWithImageData(data, static_cast<ssize_t>(size))) {
        volatile unsigned sink = readAll(image->getData(), image->getDataLen());
        for (int i = 0; i < image->getNumberOfMipmaps(); ++i)
            sink = sink + readAll(image->getMipmaps()[i].address, image->getMipmaps()[i].len);
        (void)sink;
    }
    image->release();
    return 0;
}
