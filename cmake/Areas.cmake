# One static library per source area. The sources are every .cpp below the
# area's folder; an area with no sources yet makes no library.
#   ge_add_area(<target> <folder> [EXCLUDE <file>...])
function(ge_add_area target folder)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.c")
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${folder}/${ex}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${GE_AREA_INCLUDE_ROOT}")
  target_link_libraries(${target} PUBLIC ge_thirdparty)
  set_property(GLOBAL APPEND PROPERTY GE_AREA_TARGETS_${GE_AREA_GROUP} ${target})
endfunction()

# Links the area libraries of a group into one interface target. The areas
# call each other freely, so they are linked as one group that the linker
# rescans.
function(ge_link_group target group)
  get_property(areas GLOBAL PROPERTY GE_AREA_TARGETS_${group})
  add_library(${target} INTERFACE)
  if(areas)
    list(JOIN areas "," joined)
    target_link_libraries(${target} INTERFACE "$<LINK_GROUP:RESCAN,${joined}>")
    foreach(a IN LISTS areas)
      target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${a},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
  endif()
  target_link_libraries(${target} INTERFACE ge_thirdparty)
endfunction()
