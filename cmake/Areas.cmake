# One static library per source area. The sources are every .cpp below the
# area's folders; an area with no sources yet makes no library.
#   ge_add_area(<target> <folder>... [EXCLUDE <file>...])
# EXCLUDE names files relative to a folder of the area.
function(ge_add_area target)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  set(sources "")
  foreach(folder IN LISTS ARG_UNPARSED_ARGUMENTS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.c")
    foreach(ex IN LISTS ARG_EXCLUDE)
      list(REMOVE_ITEM found "${folder}/${ex}")
    endforeach()
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${target} STATIC ${sources})
  # The test build compiles each library in batches of files, as it does the
  # tests (cmake/UnityBuild.cmake).
  if(GE_UNITY_BUILD)
    ge_unity_build(${target})
  endif()
  target_include_directories(${target} PUBLIC "${GE_AREA_INCLUDE_ROOT}")
  target_link_libraries(${target} PUBLIC ge_thirdparty)
  set_property(GLOBAL APPEND PROPERTY GE_AREA_TARGETS_${GE_AREA_GROUP} ${target})
endfunction()
