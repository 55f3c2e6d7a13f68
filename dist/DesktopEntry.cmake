# Writes the desktop entry at install time, when the prefix is known, and
# adds it to the install's manifest. Its Exec names the command alone where
# the prefix's games folder is one of the PATH's (/usr/games,
# /usr/local/games), else by its full path, so that the launcher starts the
# game at any prefix. Run by the install, with GE_APP_ID and
# GE_DESKTOP_TEMPLATE (app.desktop.in) set.
string(REGEX REPLACE "/+" "/" command "${CMAKE_INSTALL_PREFIX}/games/quorvel-varn")
if(command MATCHES "^/usr(/local)?/games/quorvel-varn$")
  set(GE_EXEC quorvel-varn)
elseif(command MATCHES "^[A-Za-z0-9/._+-]+$")
  set(GE_EXEC "${command}")
else()
  # Quoted as an Exec argument is: \ " ` $ escaped within the quotes; then,
  # as in any value of the entry, each \ doubled; % written %%.
  string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${command}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(GE_EXEC "\"${quoted}\"")
endif()
set(entry "${CMAKE_INSTALL_PREFIX}/share/applications/${GE_APP_ID}.desktop")
string(REGEX REPLACE "/+" "/" entry "${entry}")
message(STATUS "Installing: $ENV{DESTDIR}${entry}")
file(READ "${GE_DESKTOP_TEMPLATE}" template)
file(CONFIGURE OUTPUT "$ENV{DESTDIR}${entry}" CONTENT "${template}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
