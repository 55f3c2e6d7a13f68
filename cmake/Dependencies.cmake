# Every system library the engine and the game use, found through pkg-config
# (Debian's packages; scripts/packages.txt lists them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(GE_PKG_MODULES
  sdl2 egl glesv2 openal sndfile libpulse libudev
  alsa
  libavformat libavcodec libavutil libswscale libswresample
  libcurl zlib libpng libjpeg libtiff-4 libwebp
  freetype2 fontconfig pangocairo pangoft2 cairo
  tinyxml2 minizip libxxhash libcjson libsecret-1)

foreach(mod IN LISTS GE_PKG_MODULES)
  string(MAKE_C_IDENTIFIER "${mod}" id)
  pkg_check_modules(PKG_${id} REQUIRED IMPORTED_TARGET ${mod})
  list(APPEND GE_PKG_TARGETS PkgConfig::PKG_${id})
endforeach()

# Header-only libraries.
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
find_path(UTHASH_INCLUDE_DIR uthash.h REQUIRED)

add_library(ge_thirdparty INTERFACE)
target_link_libraries(ge_thirdparty INTERFACE ${GE_PKG_TARGETS} Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(ge_thirdparty SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR} ${UTHASH_INCLUDE_DIR})
