# cmake -DSTREAM=file -DIMAGE=file -P CheckPatchStream.cmake
# Refuses a patch stream that does not fit the updater's 4 MiB image and
# copies it to IMAGE; the assembler pads it with zeros to the full size.
set(kImageSize 4194304)
if(NOT EXISTS "${STREAM}")
  message(FATAL_ERROR "The patch stream ${STREAM} does not exist.")
endif()
file(SIZE "${STREAM}" size)
if(size GREATER kImageSize)
  message(FATAL_ERROR
    "The patch stream ${STREAM} is ${size} bytes, more than the ${kImageSize} bytes "
    "(4 MiB) of the updater's embedded patch image. A patch whose content reaches "
    "4 MiB does not fit: split the release or make its changes smaller.")
endif()
if(size LESS 4)
  message(WARNING "The patch stream ${STREAM} is only ${size} bytes; the updater will refuse it.")
endif()
configure_file("${STREAM}" "${IMAGE}" COPYONLY)
