# The executables start without FFmpeg: none of them links its libraries,
# which only the movie module does; and the module needs no symbol of the
# engine, so that it loads into any of them.
#   cmake -DGAME=<path> -DRUNNER=<path> -DMODULE=<path> -P CheckMovieModule.cmake
set(ffmpeg "lib(avformat|avcodec|avutil|swscale|swresample)\\.so")
set(failed 0)

function(libraries_of file out)
  execute_process(COMMAND ldd "${file}" OUTPUT_VARIABLE listed RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT listed MATCHES "libc\\.so")
    message(FATAL_ERROR "ldd cannot list the libraries of ${file}")
  endif()
  set(${out} "${listed}" PARENT_SCOPE)
endfunction()

foreach(executable IN ITEMS "${GAME}" "${RUNNER}")
  libraries_of("${executable}" listed)
  if(listed MATCHES "${ffmpeg}")
    message("${executable} links FFmpeg (${CMAKE_MATCH_0}); only the movie module may")
    math(EXPR failed "${failed} + 1")
  endif()
endforeach()

libraries_of("${MODULE}" listed)
if(NOT listed MATCHES "libavcodec\\.so")
  message("${MODULE} does not link FFmpeg")
  math(EXPR failed "${failed} + 1")
endif()

execute_process(COMMAND nm -D -C --undefined-only "${MODULE}" OUTPUT_VARIABLE undefined RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm cannot read ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]*ge::[^\n]*" needed "${undefined}")
if(needed)
  string(REPLACE ";" "\n" needed "${needed}")
  message("${MODULE} needs the engine's symbols:\n${needed}")
  math(EXPR failed "${failed} + 1")
endif()

if(failed)
  message(FATAL_ERROR "${failed} check(s) failed")
endif()
