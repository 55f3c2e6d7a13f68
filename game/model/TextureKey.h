#pragma once
// The key of the game's enciphered texture containers (".pvr.gez"): four
// 32-bit words. The game hands it to ZipUtils::setEncryptionKey at start-up,
// before any texture loads; the picture generator in tools/art enciphers
// every sheet texture with the same words.
#include <cstdint>

constexpr uint32_t kGameTextureKey[4] = {0x5174C0A3u, 0x9E0B7D21u, 0x3C6AF58Eu, 0xD2814B67u};
