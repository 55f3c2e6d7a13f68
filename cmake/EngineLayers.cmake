# The order of the engine's areas, bottom up, as <folder of engine/>:<order>.
# An area includes and calls only areas of a lower order and those of its own
# (docs/architecture.md); the folders of one order call each other, so they
# make one library, ge_<folders>. Read by engine/CMakeLists.txt and tests/layers.
set(GE_ENGINE_LAYERS
  math:1 base:2 gl:3 files:4 renderer:5 scene:6 actions:6 sprites:7 text:8 particles:9
  platform:10 director:11 audio:12 network:13 ui:14 armature:15 video:16)

include("${CMAKE_CURRENT_LIST_DIR}/Layers.cmake")
macro(ge_engine_orders)
  ge_layer_orders(GE_ENGINE ${GE_ENGINE_LAYERS})
endmacro()

# The arrows "<from>><to>" that still run up, to be turned round: the director
# is the services' hub every area reaches through Director::getInstance() (a
# touch's location is its conversion); the renderer reads the GL view (damage,
# scissor, frame size) and the running scene's camera; Texture2D draws text and
# Layer turns the accelerometer on through Device. tests/layers counts them and
# fails on any other.
set(GE_ENGINE_UPWARD
  base>director renderer>director renderer>scene renderer>platform scene>director scene>platform
  sprites>director text>director particles>director platform>director)

# The libraries that do not link alone yet (tests/CMakeLists.txt): those of the
# areas above, and ge_audio, which reaches platform/linux's sound player, which
# calls the director.
set(GE_ENGINE_NOT_ALONE
  ge_base ge_renderer ge_scene_actions ge_sprites ge_text ge_particles ge_platform ge_audio)
