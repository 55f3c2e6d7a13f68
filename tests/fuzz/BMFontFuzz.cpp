// Fuzz target: any bytes as a bitmap-font description, text or binary. A
// read either fails or gives glyphs, kerning and a page name that can be
// read whole.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>

#include "base/AutoreleasePool.h"
#include "text/BMFontConfiguration.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Odd glyphs log a line each; keep them off the fuzzer's output.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ge::BMFontConfiguration* config = ge::BMFontConfiguration::createWithData(data, size, "fonts/fuzz.fnt");
    if (config) {
        volatile double sink = config->getCommonHeight() + static_cast<double>(config->getAtlasName().size());
        for (const ge::BMFontDef& def : config->getFontDefinitions()) {
            // Glyph rectangles are finite numbers.
            if (!std::isfinite(def.rect.origin.x + def.rect.origin.y + def.rect.size.width + def.rect.size.height)) {
                __builtin_trap();
            }
            sink = sink + def.xAdvance + def.xOffset + def.yOffset + def.rect.size.width;
            sink = sink + config->getKerningAmount(def.charID, def.charID);
        }
        for (unsigned id : *config->getCharacterSet()) sink = sink + (config->findFontDef(id) ? 1 : 0);
        (void)sink;
    }
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
