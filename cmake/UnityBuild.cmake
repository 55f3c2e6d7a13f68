# The test build compiles the engine's and the game's libraries, the test
# programs, the test support and the benchmarks in batches of files (CMake's
# unity build): with the sanitizers, each file alone spent most of its time
# on the same headers again. One setting gives the size of every batch; any
# size must compile (`make unity-proof` builds with 2 and 16), which the
# test `unity_names` guards (tests/unity).
set(GE_UNITY_BATCH_SIZE 8 CACHE STRING "Source files to a batch of the unity build")

# Compiles <target> in batches of GE_UNITY_BATCH_SIZE files.
function(ge_unity_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${GE_UNITY_BATCH_SIZE})
endfunction()

# Every target below <dir> (its own and its subfolders').
function(ge_targets_below dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    ge_targets_below("${subdir}" below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Where the build lists the files of its targets compiled in batches.
set(GE_UNITY_SOURCES "${CMAKE_BINARY_DIR}/unity-sources.txt")

# Writes <file>: one line "<target>\t<absolute path>" for each C or C++ file
# that a target of the build compiles in a batch. Called at the end of the
# top folder, when every target has all its sources.
function(ge_write_unity_sources file)
  ge_targets_below("${CMAKE_SOURCE_DIR}" targets)
  set(lines "")
  foreach(target IN LISTS targets)
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT unity)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(c|cc|cpp|cxx)$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${source}")
        if(EXISTS "${source_dir}/${source}")
          set(source "${source_dir}/${source}")
        else()
          set(source "${binary_dir}/${source}")
        endif()
      endif()
      get_source_file_property(alone "${source}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      if(NOT alone)
        string(APPEND lines "${target}\t${source}\n")
      endif()
    endforeach()
  endforeach()
  file(GENERATE OUTPUT "${file}" CONTENT "${lines}")
endfunction()
