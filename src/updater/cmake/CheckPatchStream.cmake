# cmake -DSTREAM=file -DIMAGE=file -DIMAGE_SIZE=bytes -P CheckPatchStream.cmake
# Refuses a patch stream that does not fit the updater's image of IMAGE_SIZE
# bytes and copies it to IMAGE; the assembler pads it with zeros to the full
# size.
if(NOT EXISTS "${STREAM}")
  message(FATAL_ERROR "The patch stream ${STREAM} does not exist.")
endif()
file(SIZE "${STREAM}" size)
math(EXPR mebibytes "${IMAGE_SIZE} / 1048576")
if(size GREATER IMAGE_SIZE)
  message(FATAL_ERROR
    "The patch stream ${STREAM} is ${size} bytes, more than the ${IMAGE_SIZE} bytes "
    "(${mebibytes} MiB) of the updater's embedded patch image. A patch whose content reaches "
    "${mebibytes} MiB does not fit: split the release or make its changes smaller.")
endif()
if(size LESS 4)
  message(WARNING "The patch stream ${STREAM} is only ${size} bytes; the updater will refuse it.")
endif()
configure_file("${STREAM}" "${IMAGE}" COPYONLY)
