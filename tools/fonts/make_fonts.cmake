# Reads fonts.txt and writes the file-name lookup dictionary and the fontconfig
# aliases of the game's fonts into OUT_DIR. A font file that is not installed
# stops the build with the package that provides it.
#   cmake -DDESCRIPTION=fonts.txt -DOUT_DIR=dir -P make_fonts.cmake
file(STRINGS "${DESCRIPTION}" lines)
set(files "")
set(aliases "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 0 kind)
  list(GET fields 1 name)
  list(GET fields 2 package)
  list(SUBLIST fields 3 -1 rest)
  list(JOIN rest " " target)
  if(kind STREQUAL "file")
    if(NOT EXISTS "${target}")
      message(FATAL_ERROR "The font ${name} needs ${target} from the Debian package ${package}: "
                          "run scripts/install-deps (make play and make test do).")
    endif()
    string(APPEND files "\t\t<key>${name}</key>\n\t\t<string>${target}</string>\n")
  elseif(kind STREQUAL "family")
    string(APPEND aliases "\t<alias binding=\"same\">\n\t\t<family>${name}</family>\n"
                          "\t\t<prefer><family>${target}</family></prefer>\n\t</alias>\n")
  else()
    message(FATAL_ERROR "${DESCRIPTION}: unknown kind '${kind}'")
  endif()
endforeach()

file(WRITE "${OUT_DIR}/font_files.plist"
  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
  "<plist version=\"1.0\">\n<dict>\n"
  "\t<key>filenames</key>\n\t<dict>\n${files}\t</dict>\n"
  "\t<key>metadata</key>\n\t<dict>\n\t\t<key>version</key>\n\t\t<integer>1</integer>\n\t</dict>\n"
  "</dict>\n</plist>\n")
file(WRITE "${OUT_DIR}/font_families.conf"
  "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n${aliases}</fontconfig>\n")
