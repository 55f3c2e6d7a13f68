#pragma once
// The game's save files: their names in the writable directory and the key
// each is scrambled under. The keys must never change; a file can only be
// read back with the key it was written with.
#include <cstdint>

namespace SaveFiles {

// The player record.
constexpr const char* USER_FILE = "_VArNuSeR.dat";
constexpr uint32_t USER_KEY = 0x7A3C91E5u;

// The game in progress.
constexpr const char* GAME_FILE = "_vARNgaME.dat";
constexpr uint32_t GAME_KEY = 0x3E0B5D27u;

// The social platform of the last login.
constexpr const char* PLATFORM_FILE = "_vArNPlaTfOrM.dat";
constexpr uint32_t PLATFORM_KEY = 0xC4916F0Bu;

// The game server cache.
constexpr const char* SERVER_CACHE_FILE = "_vArNsERvErcACHe.dat";
constexpr uint32_t SERVER_CACHE_KEY = 0x58E2A3D9u;

}  // namespace SaveFiles
