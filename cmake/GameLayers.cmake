# The order of the game's layers, bottom up, as <folder of game/>:<order>. A
# layer includes and calls only layers of a lower order and those of its own
# (docs/architecture.md); the folders of one order call each other, so they
# make one library. Read by game/CMakeLists.txt and tests/layers.
set(GE_GAME_LAYERS common:1 model:2 services:3 desktop:3 panels:4 scenes:4 app:5)

# Sets GE_GAME_ORDERS to the orders, ascending, and GE_GAME_ORDER_<n> to the
# folders of order n, in the caller's scope.
include("${CMAKE_CURRENT_LIST_DIR}/Layers.cmake")
macro(ge_game_orders)
  ge_layer_orders(GE_GAME ${GE_GAME_LAYERS})
endmacro()
