# Install rules of the desktop game (cmake --install build --prefix P):
#   P/bin/kipra-bendera                         the game; finds its tree in ../share/kipra-bendera
#                                               (the Debian package: P/games, CMAKE_INSTALL_BINDIR)
#   P/share/kipra-bendera/                      the asset tree, and java/kb_host.jar (the Java host)
#   P/share/applications/<id>.desktop           the menu entry
#   P/share/metainfo/<id>.metainfo.xml          the software-centre description
#   P/share/icons/hicolor/{16,22,24,32,48,64,128,256,512,scalable}/apps/kipra-bendera.{png,svg}
#   P/share/man/man6/kipra-bendera.6.gz
# The binary goes to bin by default: bin is on every user's PATH for every prefix (/usr,
# /usr/local, ~/.local). The Debian package (debian/rules) puts it in games, as Debian's games
# are; the binary finds its tree from bin and games alike.
include(GNUInstallDirs)

set(KB_HOMEPAGE "https://kipra-bendera.nuvikworks.invalid/" CACHE STRING
    "The game's home page in the metainfo (ends in /)")
set(KB_SCREENSHOT_BASE "${KB_HOMEPAGE}screens/" CACHE STRING
    "Where docs/screens/ is published; the metainfo's screenshots point there")
set(KB_DEVELOPER_NAME "Nuvik Works" CACHE STRING "The developer's name in the metainfo and package")
set(KB_PROJECT_LICENSE "LicenseRef-proprietary" CACHE STRING "The game's licence (SPDX) in the metainfo")
set(KB_RELEASE_DATE "2026-12-25" CACHE STRING "The date of release ${PROJECT_VERSION}")

set(_kb_dist ${CMAKE_SOURCE_DIR}/dist)
set(_kb_gen ${CMAKE_BINARY_DIR}/dist)

# Screenshots of the metainfo: pictures of docs/screens/ with their captions (the first is the
# default one).
set(_kb_shots
    "menu.png|The main menu"
    "chooser-continents.png|Choosing a continent to learn"
    "belajar-2-2-view1.png|Learning the flags of a region"
    "quiz-question.png|The flag quiz"
    "memory-board-3.png|The flag memory game"
    "result-memory-3-stars.png|Three stars and a high score")
set(KB_SCREENSHOT_XML "")
set(_kb_type " type=\"default\"")
foreach(_shot ${_kb_shots})
  string(REPLACE "|" ";" _parts "${_shot}")
  list(GET _parts 0 _file)
  list(GET _parts 1 _caption)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/docs/screens/${_file})
    message(FATAL_ERROR "metainfo screenshot docs/screens/${_file} is missing")
  endif()
  string(APPEND KB_SCREENSHOT_XML
         "    <screenshot${_kb_type}>\n      <caption>${_caption}</caption>\n"
         "      <image type=\"source\" width=\"1024\" height=\"768\">${KB_SCREENSHOT_BASE}${_file}</image>\n"
         "    </screenshot>\n")
  set(_kb_type "")
endforeach()

set(KB_EXEC_NAME kipra-bendera)
# The man page names the installed places in full.
set(KB_FULL_BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
set(KB_FULL_DATADIR ${CMAKE_INSTALL_FULL_DATADIR}/kipra-bendera)
set(KB_FULL_LIBDIR ${CMAKE_INSTALL_PREFIX}/lib/kipra-bendera)
configure_file(${_kb_dist}/kipra-bendera.desktop.in ${_kb_gen}/source/${KB_APP_ID}.desktop @ONLY)
configure_file(${_kb_dist}/metainfo.xml.in ${_kb_gen}/source/${KB_APP_ID}.metainfo.xml @ONLY)
# The menu entry's and the description's words in every language of po/ (msgfmt merges them).
find_program(KB_MSGFMT msgfmt REQUIRED)
# Looked for again at each build: a catalogue added later is merged without configuring again.
file(GLOB _kb_po CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
add_custom_command(
  OUTPUT ${_kb_gen}/${KB_APP_ID}.desktop ${_kb_gen}/${KB_APP_ID}.metainfo.xml
  COMMAND ${KB_MSGFMT} --desktop --template=${_kb_gen}/source/${KB_APP_ID}.desktop
          -d ${CMAKE_SOURCE_DIR}/po -o ${_kb_gen}/${KB_APP_ID}.desktop
  COMMAND ${KB_MSGFMT} --xml --template=${_kb_gen}/source/${KB_APP_ID}.metainfo.xml
          -d ${CMAKE_SOURCE_DIR}/po -o ${_kb_gen}/${KB_APP_ID}.metainfo.xml
  DEPENDS ${_kb_gen}/source/${KB_APP_ID}.desktop ${_kb_gen}/source/${KB_APP_ID}.metainfo.xml ${_kb_po}
          ${CMAKE_SOURCE_DIR}/po/LINGUAS
  COMMENT "Menu entry and description in every language"
  VERBATIM)
configure_file(${_kb_dist}/kipra-bendera.6.in ${_kb_gen}/kipra-bendera.6 @ONLY)

# The icons are drawn by the picture build from the game's own art (Kipra with the flag).
find_program(KB_GZIP gzip REQUIRED)
set(KB_ICON_DIR ${CMAKE_BINARY_DIR}/icons CACHE INTERNAL "The program's icons (hicolor tree)")
if(NOT KB_ASSET_PYTHON)
  find_program(KB_ASSET_PYTHON NAMES python3 REQUIRED)
endif()
set(_kb_icon_files)
foreach(_n 16 22 24 32 48 64 128 256 512)
  list(APPEND _kb_icon_files ${KB_ICON_DIR}/hicolor/${_n}x${_n}/apps/kipra-bendera.png)
endforeach()
list(APPEND _kb_icon_files ${KB_ICON_DIR}/hicolor/scalable/apps/kipra-bendera.svg)
add_custom_command(
  OUTPUT ${_kb_icon_files}
  COMMAND ${KB_ASSET_PYTHON} ${CMAKE_SOURCE_DIR}/assets/pictures/make_pictures.py
          --icons ${KB_ICON_DIR} --out ${KB_ICON_DIR} --node-modules ${KB_ICON_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/pictures/make_pictures.py
  COMMENT "Drawing the program's icons"
  VERBATIM)
add_custom_command(
  OUTPUT ${_kb_gen}/kipra-bendera.6.gz
  COMMAND ${KB_GZIP} -9nf -k ${_kb_gen}/kipra-bendera.6
  DEPENDS ${_kb_gen}/kipra-bendera.6
  VERBATIM)
add_custom_target(kb_desktop_files ALL DEPENDS ${_kb_icon_files} ${_kb_gen}/kipra-bendera.6.gz
                  ${_kb_gen}/${KB_APP_ID}.desktop ${_kb_gen}/${KB_APP_ID}.metainfo.xml)

install(TARGETS kipra-bendera RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The desktop web view's module, in the program's own library folder where its loader looks
# (bin/../lib/kipra-bendera); its libraries come into the package's dependencies from it.
if(TARGET kb_webview_webkit)
  install(TARGETS kb_webview_webkit LIBRARY DESTINATION lib/kipra-bendera)
endif()
if(KB_BUILD_ASSETS)
  # The tree as built, without the build's stamp files.
  install(DIRECTORY ${KB_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kipra-bendera
          PATTERN "*.part" EXCLUDE PATTERN "*.tmp" EXCLUDE)
endif()
if(TARGET kb_host)
  get_target_property(_kb_jar kb_host JAR_FILE)
  install(FILES ${_kb_jar} DESTINATION ${CMAKE_INSTALL_DATADIR}/kipra-bendera/java RENAME kb_host.jar)
endif()
install(FILES ${_kb_gen}/${KB_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_kb_gen}/${KB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${KB_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${_kb_gen}/kipra-bendera.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
