# The Debian package: the program folder in /opt/nelvo, the commands in
# /usr/bin, the machine settings in /etc/nelvo, the launcher files, manual
# pages and shell completion in /usr/share. `scripts/package` builds a Release
# tree with NELVO_DEBIAN_PACKAGE=ON and runs cpack on it.
#
# Two install components: "program" (the program folder, what a plain
# `cmake --install` copies to its prefix) and "desktop" (the menu entry, the
# autostart entry, icons, metainfo and the package documents under /usr/share).
# "desktop" has absolute destinations, so it stays out of a plain install (a
# copy into a temporary prefix must not write to /usr/share); install it with
# `cmake --install <build> --component desktop` or through the package.

set(NELVO_PACKAGE_MAINTAINER "Nelvo maintainers <maintainers@users.noreply.c-seed-ef41276e.example>"
  CACHE STRING "Maintainer field of the Debian package")
set(NELVO_DEB_RELEASE 1)
set(NELVO_DEB_VERSION "${PROJECT_VERSION}-${NELVO_DEB_RELEASE}")
set(NELVO_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

# The package's machine.ini: the development tree's, on this computer
# (backend=host) and overridden by /etc/nelvo/machine.ini and then the user's
# own. The simulated machine's description stays, one line away; its driver
# device is one that is always there.
set(NELVO_DEV_MACHINE_INI ${CMAKE_SOURCE_DIR}/src/platform/sim/machine.ini)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${NELVO_DEV_MACHINE_INI})
file(READ ${NELVO_DEV_MACHINE_INI} NELVO_MACHINE_INI)
foreach(change "backend=sim|backend=host" "overrides=none|overrides=system,user"
               "driver_device=dev/Veskio|driver_device=/dev/null")
  string(REPLACE "|" ";" change "${change}")
  list(GET change 0 from)
  list(GET change 1 to)
  string(FIND "${NELVO_MACHINE_INI}" "\n${from}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${NELVO_DEV_MACHINE_INI} has no line ${from}: the package's machine.ini cannot be made")
  endif()
  string(REPLACE "\n${from}\n" "\n${to}\n" NELVO_MACHINE_INI "${NELVO_MACHINE_INI}")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/machine.ini CONTENT "${NELVO_MACHINE_INI}" @ONLY)

if(NELVO_DEBIAN_PACKAGE)
  # The program folder for users (CMakeLists.txt): nelvoctl is the control
  # command.
  install(FILES ${CMAKE_BINARY_DIR}/packaging/machine.ini DESTINATION . COMPONENT program)
  install(FILES ${NELVO_PACKAGING_DIR}/etc-machine.ini DESTINATION /etc/nelvo RENAME machine.ini
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ COMPONENT desktop EXCLUDE_FROM_ALL)
endif()

# The commands on the PATH point into the program folder, which the programs
# find through /proc/self/exe.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/bin)
foreach(link "nelvo|Nelvo" "nelvo-help|NelvoHelp" "nelvoctl|nelvoctl")
  string(REPLACE "|" ";" link "${link}")
  list(GET link 0 command)
  list(GET link 1 program)
  file(CREATE_LINK /opt/nelvo/${program} ${CMAKE_BINARY_DIR}/packaging/bin/${command} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/bin/${command} DESTINATION /usr/bin
    COMPONENT desktop EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${NELVO_PACKAGING_DIR}/nelvoctl.bash-completion
  DESTINATION /usr/share/bash-completion/completions RENAME nelvoctl
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ COMPONENT desktop EXCLUDE_FROM_ALL)
if(NELVO_MAN_PAGES)
  install(FILES ${NELVO_MAN_PAGES} DESTINATION /usr/share/man/man1
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ COMPONENT desktop EXCLUDE_FROM_ALL)
endif()

# Launcher files.
install(FILES ${NELVO_PACKAGING_DIR}/nelvo.desktop
  DESTINATION /usr/share/applications COMPONENT desktop EXCLUDE_FROM_ALL)
install(FILES ${NELVO_PACKAGING_DIR}/nelvo-autostart.desktop
  DESTINATION /usr/share/nelvo COMPONENT desktop EXCLUDE_FROM_ALL)
install(FILES ${NELVO_PACKAGING_DIR}/io.github.nelvo.Nelvo.metainfo.xml
  DESTINATION /usr/share/metainfo COMPONENT desktop EXCLUDE_FROM_ALL)

# Icons, rendered by the build into the program folder: each size's nelvo.png
# and the scalable nelvo.svg. A tree without them still installs (the menu then
# shows the theme's default icon), and leaves no empty icon folders behind.
install(CODE "
  set(icons \"${NELVO_PROGRAM_DIR}/icon\")
  file(GLOB sizes RELATIVE \"\${icons}/hicolor\" \"\${icons}/hicolor/*/apps/nelvo.png\")
  foreach(icon IN LISTS sizes)
    get_filename_component(folder \"\${icon}\" DIRECTORY)
    file(INSTALL \"\${icons}/hicolor/\${icon}\" DESTINATION \"/usr/share/icons/hicolor/\${folder}\")
  endforeach()
  if(EXISTS \"\${icons}/nelvo.svg\")
    file(INSTALL \"\${icons}/nelvo.svg\" DESTINATION /usr/share/icons/hicolor/scalable/apps)
  endif()
  if(NOT sizes AND NOT EXISTS \"\${icons}/nelvo.svg\")
    message(STATUS \"No icons in \${icons}: the package has none\")
  endif()
" COMPONENT desktop EXCLUDE_FROM_ALL)

# The package's documents, as Debian wants them.
configure_file(${NELVO_PACKAGING_DIR}/changelog.Debian.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  COMMENT "Compressing the Debian changelog")
add_custom_target(nelvo_package_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${NELVO_PACKAGING_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  DESTINATION /usr/share/doc/nelvo PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  COMPONENT desktop EXCLUDE_FROM_ALL)
install(FILES ${NELVO_PACKAGING_DIR}/lintian-overrides
  DESTINATION /usr/share/lintian/overrides RENAME nelvo
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ COMPONENT desktop EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nelvo)
set(CPACK_PACKAGE_VENDOR "The Nelvo developers")
set(CPACK_PACKAGE_CONTACT "${NELVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "power modes and device switch-off for notebooks")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/nelvo)
# Absolute destinations (/usr/share) go into the package root, not onto this machine.
set(CPACK_SET_DESTDIR ON)
set(CPACK_COMPONENTS_ALL program desktop)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME nelvo)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${NELVO_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NELVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from what the programs and plug-ins really link
# (dpkg-shlibdeps); NelvoHelp opens the manual with xdg-open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
# A viewer for the manuals; the fonts the window is drawn in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "evince | pdf-viewer, fonts-liberation")
if(NELVO_DEBIAN_PACKAGE)
  # The administrator's machine settings: dpkg keeps their edits across
  # upgrades and asks when the package's copy changed too.
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "/etc/nelvo/machine.ini\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
endif()
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the text below it
# (cpack indents it and marks the empty line).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Nelvo lives in the notification area and offers five power modes (Power
Saving, Normal, High Performance, DVD Playback and Dynamic Switching), each
with a display brightness, a processor speed and display-off, disk-off,
sleep and hibernate times. It switches single devices off to save power,
turns the LCD panel off while the keyboard and touchpad are idle on battery,
and shows the battery charge and the time left.

The package installs the program folder in /opt/nelvo, the commands nelvo,
nelvo-help and nelvoctl, an application menu entry, an autostart entry to copy
into ~/.config/autostart, and the user manuals in English and Portuguese
(Brazil). It acts on the computer it is installed on; /etc/nelvo/machine.ini
switches it to a simulated notebook for demonstrations.")

include(CPack)
