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
