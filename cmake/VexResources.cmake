# The engine's resource archive, resources.bin in the top of the build tree:
# every file below resources/ (the shader sources, the font's licence) and
# the interface font fonts/menus.ttf, which is DejaVu Sans copied from
# Debian's fonts-dejavu-core at build time (it is not in the tree). Packed
# by vex-archive into a staging folder's copy of resources/, so the build
# needs a vex-archive it can run: a native build with the tools.
if(CMAKE_CROSSCOMPILING OR NOT TARGET vex-archive)
  return()
endif()

find_file(VEX_INTERFACE_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
if(NOT VEX_INTERFACE_FONT)
  message(FATAL_ERROR "DejaVuSans.ttf not found (Debian package fonts-dejavu-core): the interface font "
                      "fonts/menus.ttf of resources.bin is copied from it")
endif()

set(VEX_RESOURCE_ARCHIVE ${CMAKE_BINARY_DIR}/resources.bin)
set(staging ${CMAKE_BINARY_DIR}/resources-staged)
file(GLOB_RECURSE VEX_RESOURCE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)
add_custom_command(OUTPUT ${VEX_RESOURCE_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${staging}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/resources ${staging}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${VEX_INTERFACE_FONT} ${staging}/fonts/menus.ttf
  COMMAND vex-archive pack ${staging} -o ${VEX_RESOURCE_ARCHIVE}
  DEPENDS vex-archive ${VEX_RESOURCE_FILES} ${VEX_INTERFACE_FONT}
  COMMENT "Packing resources/ and the interface font into resources.bin"
  VERBATIM)
add_custom_target(vex_resources ALL DEPENDS ${VEX_RESOURCE_ARCHIVE})
