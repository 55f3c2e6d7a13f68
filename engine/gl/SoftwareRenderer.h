#pragma once
// Whether a GL renderer string (GL_RENDERER) names a software rasteriser:
// Mesa's llvmpipe, softpipe or swrast.
#include <cstring>

namespace ge {

// The software rasteriser's name found in `renderer`; null for any other
// (a GPU's) and for a null string.
inline const char* softwareRendererIn(const char* renderer) {
    if (!renderer) return nullptr;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (std::strstr(renderer, name)) return name;
    }
    return nullptr;
}

}  // namespace ge
