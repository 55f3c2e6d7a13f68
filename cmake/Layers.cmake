# Reads an ordered list of layers, "<folder>:<order>" each, bottom up, and sets
# <prefix>_ORDERS to the orders, ascending, and <prefix>_ORDER_<n> to the
# folders of order n, in the caller's scope. The folders of one order call
# each other, so they make one library. Used for the engine's areas
# (cmake/EngineLayers.cmake) and the game's layers (cmake/GameLayers.cmake).
macro(ge_layer_orders prefix)
  set(${prefix}_ORDERS "")
  foreach(entry IN ITEMS ${ARGN})
    string(REPLACE ":" ";" pair "${entry}")
    list(GET pair 0 layer_folder)
    list(GET pair 1 layer_order)
    if(NOT layer_order IN_LIST ${prefix}_ORDERS)
      list(APPEND ${prefix}_ORDERS ${layer_order})
      set(${prefix}_ORDER_${layer_order} "")
    endif()
    list(APPEND ${prefix}_ORDER_${layer_order} ${layer_folder})
  endforeach()
  list(SORT ${prefix}_ORDERS COMPARE NATURAL)
endmacro()
