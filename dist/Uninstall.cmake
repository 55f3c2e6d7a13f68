# Removes the files of a list, one full path a line: what an install put,
# as `make install` keeps it (build/release/installed-files.txt: the install
# manifest's paths under that install's DESTDIR), then the folders of the
# game's own folder (lib/games/quorvel-varn) left empty.
#   cmake -DMANIFEST=<list> -P Uninstall.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "uninstall: no list of installed files at ${MANIFEST}: nothing was installed from that build")
endif()
file(STRINGS "${MANIFEST}" installed)
set(folders "")
foreach(file IN LISTS installed)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  # The folders from the file's up to the game's own.
  get_filename_component(folder "${file}" DIRECTORY)
  while(folder MATCHES "/lib/games/quorvel-varn(/|$)")
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
# The deepest first: a folder is empty once those inside it are gone.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  file(GLOB left "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    message(STATUS "Removing ${folder}/")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
