# Every system library the engine and the game use, found through pkg-config
# (Debian's packages; scripts/packages.txt lists them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(GE_PKG_MODULES
  sdl2 egl glesv2 xcb x11 openal sndfile libpulse libudev
  alsa
  libcurl zlib libpng libjpeg libtiff-4 libwebp
  freetype2 fontconfig pangocairo pangoft2 cairo gio-unix-2.0 dbus-1
  tinyxml2 minizip libxxhash libcjson libsecret-1)

foreach(mod IN LISTS GE_PKG_MODULES)
  string(MAKE_C_IDENTIFIER "${mod}" id)
  pkg_check_modules(PKG_${id} REQUIRED IMPORTED_TARGET ${mod})
  list(APPEND GE_PKG_TARGETS PkgConfig::PKG_${id})
endforeach()

# FFmpeg: linked only by the movie module (engine/CMakeLists.txt), which the
# engine loads with the first movie, and by the tools and tests that make or
# read videos themselves; the executables start without its libraries.
set(GE_FFMPEG_TARGETS "")
foreach(mod IN ITEMS libavformat libavcodec libavutil libswscale libswresample)
  string(MAKE_C_IDENTIFIER "${mod}" id)
  pkg_check_modules(PKG_${id} REQUIRED IMPORTED_TARGET ${mod})
  list(APPEND GE_FFMPEG_TARGETS PkgConfig::PKG_${id})
endforeach()

# Header-only libraries.
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
find_path(UTHASH_INCLUDE_DIR uthash.h REQUIRED)

add_library(ge_thirdparty INTERFACE)
target_link_libraries(ge_thirdparty INTERFACE ${GE_PKG_TARGETS} Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(ge_thirdparty SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR} ${UTHASH_INCLUDE_DIR})
