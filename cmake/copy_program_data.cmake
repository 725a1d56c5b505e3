# Copies data/ into the program folder, all but data/art (the sources the
# pictures are rendered from; the program reads only the rendered files).
# cmake -DSOURCE=<data folder> -DDESTINATION=<program folder> -P copy_program_data.cmake
file(GLOB entries RELATIVE ${SOURCE} ${SOURCE}/*)
list(REMOVE_ITEM entries art)
foreach(entry IN LISTS entries)
  file(COPY ${SOURCE}/${entry} DESTINATION ${DESTINATION})
endforeach()
