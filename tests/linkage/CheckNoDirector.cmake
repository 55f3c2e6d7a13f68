# The program without the director holds none of its code: no symbol of
# ge::Director or ge::DisplayLinkDirector is defined in it or asked of it.
#   cmake -DPROGRAM=<path> -P CheckNoDirector.cmake
execute_process(COMMAND nm -C "${PROGRAM}" OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT symbols MATCHES "ge::Services::")
  message(FATAL_ERROR "nm cannot read the engine's symbols in ${PROGRAM}")
endif()
string(REGEX MATCHALL "[^\n]*ge::(DisplayLink)?Director::[^\n]*" found "${symbols}")
if(found)
  list(LENGTH found count)
  list(GET found 0 first)
  message(FATAL_ERROR "${PROGRAM} holds ${count} symbol(s) of the director, as: ${first}")
endif()
