# The system libraries under the engine are each included in one place: the
# folder of engine/platform/linux that serves what they do. Fails on a header
# of one of them included anywhere else in the engine, and on a folder of
# engine/platform/linux that has no line below.
#   cmake -DSOURCE_DIR=<repository>/engine -P CheckSystemHeaders.cmake
cmake_minimum_required(VERSION 3.25)

# <library>@<regular expressions of its headers, each>@<folders of platform/linux>
set(libraries
  "SDL@^SDL2/@window,desktop,sensors"
  "EGL and X11@^(EGL|xcb|X11)/@^GL/glx@window"
  "OpenAL's device@^AL/alc\\.h$@sound,sound/openal"
  "OpenAL@^AL/@sound,sound/openal,movie"
  "libpulse@^pulse/@sound/server"
  "ALSA@^alsa/@sound"
  "libdbus@^dbus/@sound"
  "FFmpeg@^lib(av|sw)[a-z]*/@movie"
  "libudev@^libudev\\.h$@sensors"
  "Pango, Cairo and fontconfig@^(pango/|cairo|fontconfig/|glib\\.h)@text"
  "GIO@^gio/@desktop")
# Outside platform/linux the engine's own areas may use these: the audio
# area plays through OpenAL's sources, not its device.
set(elsewhere_allowed "OpenAL")
set(folders app window sound sound/openal sound/server movie sensors text desktop)

set(linux "${SOURCE_DIR}/platform/linux")
set(failed 0)
file(GLOB_RECURSE dirs LIST_DIRECTORIES true RELATIVE "${linux}" "${linux}/*")
foreach(dir IN LISTS dirs)
  if(IS_DIRECTORY "${linux}/${dir}" AND NOT dir IN_LIST folders)
    message("engine/platform/linux/${dir} is not a folder of the platform layer's services")
    math(EXPR failed "${failed} + 1")
  endif()
endforeach()
file(GLOB files RELATIVE "${linux}" "${linux}/*.h" "${linux}/*.cpp")
foreach(file IN LISTS files)
  message("engine/platform/linux/${file} lies outside the folders of the platform layer's services")
  math(EXPR failed "${failed} + 1")
endforeach()

file(GLOB_RECURSE sources "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
foreach(file IN LISTS sources)
  file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
  get_filename_component(dir "${name}" DIRECTORY)
  string(REGEX REPLACE "^platform/linux/" "" folder "${dir}")
  if(folder STREQUAL dir)
    set(folder "")  # not in platform/linux
  endif()
  file(STRINGS "${file}" includes REGEX "^#include <")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include <([^>]*)>.*" "\\1" header "${line}")
    foreach(entry IN LISTS libraries)
      string(REPLACE "@" ";" fields "${entry}")
      list(LENGTH fields count)
      list(GET fields 0 library)
      math(EXPR last "${count} - 1")
      list(GET fields ${last} allowed)
      string(REPLACE "," ";" allowed "${allowed}")
      set(matches FALSE)
      math(EXPR stop "${last} - 1")
      foreach(i RANGE 1 ${stop})
        list(GET fields ${i} pattern)
        if(header MATCHES "${pattern}")
          set(matches TRUE)
        endif()
      endforeach()
      if(NOT matches)
        continue()
      endif()
      if(folder STREQUAL "" AND library IN_LIST elsewhere_allowed)
        break()
      endif()
      if(folder STREQUAL "" OR NOT folder IN_LIST allowed)
        message("engine/${name} includes <${header}> (${library}), which only platform/linux's ${allowed} may")
        math(EXPR failed "${failed} + 1")
      endif()
      break()  # the first line that names the header decides
    endforeach()
  endforeach()
endforeach()

if(failed GREATER 0)
  message(FATAL_ERROR "${failed} fault(s) in where the engine includes system libraries")
endif()
message("every system library's headers are included in their own folder of engine/platform/linux")
