# The compositor protocols the host adapters speak on a Wayland desktop
# (keyboard idleness, display power, external outputs), turned into client
# code by wayland-scanner. Optional: without libwayland-client, the scanner
# or one of the protocol files, NELVO_WAYLAND is off and the program builds
# and behaves as on X11 alone.
#
#   ext-idle-notify-v1          wayland-protocols (staging)
#   org_kde_kwin_idle           plasma-wayland-protocols (idle.xml)
#   wlr output power, outputs   third_party/wlr-protocols (not packaged in Debian 12)
option(NELVO_WITH_WAYLAND "Speak the compositor's protocols on a Wayland desktop (needs libwayland-dev)" ON)
set(NELVO_WAYLAND OFF)
if(NOT NELVO_WITH_WAYLAND)
  message(STATUS "Wayland compositor protocols off (NELVO_WITH_WAYLAND=OFF)")
  return()
endif()
pkg_check_modules(WAYLAND_CLIENT IMPORTED_TARGET wayland-client)
pkg_check_modules(WAYLAND_SCANNER wayland-scanner)
pkg_check_modules(WAYLAND_PROTOCOLS wayland-protocols)
if(WAYLAND_SCANNER_FOUND)
  pkg_get_variable(NELVO_WAYLAND_SCANNER wayland-scanner wayland_scanner)
endif()
if(WAYLAND_PROTOCOLS_FOUND)
  pkg_get_variable(NELVO_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
endif()
find_file(NELVO_KDE_IDLE_XML idle.xml PATHS /usr/share/plasma-wayland-protocols NO_DEFAULT_PATH)

set(NELVO_WAYLAND_XML
  "${NELVO_WAYLAND_PROTOCOLS_DIR}/staging/ext-idle-notify/ext-idle-notify-v1.xml"
  "${NELVO_KDE_IDLE_XML}"
  "${CMAKE_SOURCE_DIR}/third_party/wlr-protocols/wlr-output-power-management-unstable-v1.xml"
  "${CMAKE_SOURCE_DIR}/third_party/wlr-protocols/wlr-output-management-unstable-v1.xml")
set(NELVO_WAYLAND_NAMES ext-idle-notify-v1 kde-idle wlr-output-power-management-unstable-v1
    wlr-output-management-unstable-v1)

set(missing)
if(NOT WAYLAND_CLIENT_FOUND)
  list(APPEND missing "wayland-client (libwayland-dev)")
endif()
if(NOT NELVO_WAYLAND_SCANNER OR NOT EXISTS "${NELVO_WAYLAND_SCANNER}")
  list(APPEND missing "wayland-scanner (libwayland-dev)")
endif()
foreach(xml IN LISTS NELVO_WAYLAND_XML)
  if(NOT EXISTS "${xml}")
    list(APPEND missing "${xml}")
  endif()
endforeach()

if(missing)
  message(STATUS "Wayland compositor protocols off; missing: ${missing}")
  return()
endif()

set(NELVO_WAYLAND ON)
set(NELVO_WAYLAND_GENERATED ${CMAKE_BINARY_DIR}/wayland-protocols)
file(MAKE_DIRECTORY ${NELVO_WAYLAND_GENERATED})
set(NELVO_WAYLAND_SOURCES)
foreach(xml name IN ZIP_LISTS NELVO_WAYLAND_XML NELVO_WAYLAND_NAMES)
  set(header ${NELVO_WAYLAND_GENERATED}/${name}-client-protocol.h)
  set(code ${NELVO_WAYLAND_GENERATED}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header} ${code}
    COMMAND ${NELVO_WAYLAND_SCANNER} client-header ${xml} ${header}
    COMMAND ${NELVO_WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml}
    COMMENT "wayland-scanner: ${name}"
    VERBATIM)
  list(APPEND NELVO_WAYLAND_SOURCES ${header} ${code})
endforeach()
add_library(nelvo_wayland_protocols STATIC ${NELVO_WAYLAND_SOURCES})
target_include_directories(nelvo_wayland_protocols SYSTEM PUBLIC ${NELVO_WAYLAND_GENERATED})
target_link_libraries(nelvo_wayland_protocols PUBLIC PkgConfig::WAYLAND_CLIENT)
# Generated C: the scanner's code is not ours to keep warning-free.
target_compile_options(nelvo_wayland_protocols PRIVATE -w)
message(STATUS "Wayland compositor protocols on")
