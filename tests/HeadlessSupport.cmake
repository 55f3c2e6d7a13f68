# The shared test support (the headless GL fixture and helpers, the fakes of
# the game's online services) and the headless runner of the game's scripts.
# Included by tests/CMakeLists.txt, and by the top CMakeLists.txt when the
# tests are not built: the runner makes the metainfo's screenshots (dist/),
# and the peak-memory benchmark runs it.
find_package(GTest REQUIRED)
set(GE_TESTS_DIR "${CMAKE_SOURCE_DIR}/tests")

# Shared test support: headless GL fixture, helpers.
file(GLOB support_sources CONFIGURE_DEPENDS "${GE_TESTS_DIR}/support/*.cpp")
list(REMOVE_ITEM support_sources "${GE_TESTS_DIR}/support/TestMain.cpp")
add_library(ge_test_support STATIC ${support_sources})
target_include_directories(ge_test_support PUBLIC "${GE_TESTS_DIR}")
target_link_libraries(ge_test_support PUBLIC ge GTest::gtest GTest::gmock)
target_compile_definitions(ge_test_support PUBLIC
  GE_TEST_DATA_DIR="${GE_TESTS_DIR}/data"
  GE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  GE_BINARY_DIR="${CMAKE_BINARY_DIR}")

# Fakes of the game's online services (tests/game/support), for every game
# test program and for headless runs of the game.
file(GLOB game_support_sources CONFIGURE_DEPENDS "${GE_TESTS_DIR}/game/support/*.cpp")
add_library(game_test_support STATIC ${game_support_sources})
target_include_directories(game_test_support PUBLIC "${GE_TESTS_DIR}/game/support")
target_link_libraries(game_test_support PUBLIC ge_test_support game)
# Both in batches of files in the test build, as the libraries they serve.
if(GE_UNITY_BUILD)
  ge_unity_build(ge_test_support)
  ge_unity_build(game_test_support)
endif()

# The game run headless from a script, as a process of its own (the kill
# test starts and kills it): tests/headless.
add_executable(quorvel-varn-headless "${GE_TESTS_DIR}/headless/HeadlessRunner.cpp" "${GE_TESTS_DIR}/support/TestMain.cpp")
target_link_libraries(quorvel-varn-headless PRIVATE game_test_support)

# The game's sound in a process of its own that a test or benchmark stops,
# taps, times and ends (tests/probes/SoundTapProbe.cpp).
add_executable(ge-sound-tap-probe "${GE_TESTS_DIR}/probes/SoundTapProbe.cpp")
target_include_directories(ge-sound-tap-probe PRIVATE "${GE_TESTS_DIR}")
target_link_libraries(ge-sound-tap-probe PRIVATE ge)
