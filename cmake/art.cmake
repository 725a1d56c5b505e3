# The pictures of the window, the tray and the menus, rendered from the SVG
# sources in data/art into the program folder (image/, img/, icon/) whenever a
# source or the renderer changes. Nothing rendered is kept in the repository.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(NELVO_RSVG_CONVERT rsvg-convert REQUIRED)

set(NELVO_ART_DIR ${CMAKE_SOURCE_DIR}/data/art)
set(NELVO_RENDER_ART ${CMAKE_SOURCE_DIR}/scripts/render-art)
file(GLOB NELVO_ART_SOURCES CONFIGURE_DEPENDS ${NELVO_ART_DIR}/*)

# The list of pictures decides the outputs: configure again when it changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${NELVO_ART_DIR}/pictures.txt ${NELVO_RENDER_ART})
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${NELVO_RENDER_ART} --art ${NELVO_ART_DIR} --list
  OUTPUT_VARIABLE nelvo_art_files OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE nelvo_art_listed)
if(NOT nelvo_art_listed EQUAL 0)
  message(FATAL_ERROR "scripts/render-art cannot read data/art/pictures.txt")
endif()
string(REPLACE "\n" ";" nelvo_art_files "${nelvo_art_files}")
list(TRANSFORM nelvo_art_files PREPEND ${NELVO_PROGRAM_DIR}/ OUTPUT_VARIABLE NELVO_ART_OUTPUTS)

add_custom_command(
  OUTPUT ${NELVO_ART_OUTPUTS}
  COMMAND ${Python3_EXECUTABLE} ${NELVO_RENDER_ART} --art ${NELVO_ART_DIR} --output ${NELVO_PROGRAM_DIR}
          --rsvg ${NELVO_RSVG_CONVERT}
  DEPENDS ${NELVO_ART_SOURCES} ${NELVO_RENDER_ART}
  COMMENT "Rendering the pictures"
  VERBATIM)
add_custom_target(nelvo_art ALL DEPENDS ${NELVO_ART_OUTPUTS})
add_dependencies(Nelvo nelvo_art)

if(NELVO_BUILD_TESTS)
  add_test(NAME ShippedData.Pictures
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/data/pictures_test.py
            --program ${NELVO_PROGRAM_DIR} --rsvg ${NELVO_RSVG_CONVERT}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endif()
