# The test build compiles the engine's and the game's libraries, the test
# programs, the test support and the benchmarks in batches of files (CMake's
# unity build): with the sanitizers, each file alone spent most of its time
# on the same headers again. One setting gives the size of every batch.
set(GE_UNITY_BATCH_SIZE 8 CACHE STRING "Source files to a batch of the unity build")

# Compiles <target> in batches of GE_UNITY_BATCH_SIZE files.
function(ge_unity_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${GE_UNITY_BATCH_SIZE})
endfunction()
