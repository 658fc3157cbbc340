# The engine's resource archive, resources.bin in the top of the build tree:
# every file below resources/ (the shader sources, the font's licence) and
# the interface font fonts/menus.ttf, which is DejaVu Sans copied from
# Debian's fonts-dejavu-core at build time (it is not in the tree). Packed
# by vex_add_resources (cmake/VexAddResources.cmake, the function the
# installed package gives game makers), so the build needs a vex-archive it
# can run: a native build with the tools. The target is vex_resources.
if(CMAKE_CROSSCOMPILING OR NOT TARGET vex-archive)
  return()
endif()

find_file(VEX_INTERFACE_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
if(NOT VEX_INTERFACE_FONT)
  message(FATAL_ERROR "DejaVuSans.ttf not found (Debian package fonts-dejavu-core): the interface font "
                      "fonts/menus.ttf of resources.bin is copied from it")
endif()

set(VEX_RESOURCE_ARCHIVE ${CMAKE_BINARY_DIR}/resources.bin)
include(VexAddResources)
vex_add_resources(vex ${PROJECT_SOURCE_DIR}/resources OUTPUT ${VEX_RESOURCE_ARCHIVE}
  FILES ${VEX_INTERFACE_FONT} fonts/menus.ttf)

# The same files go with the installed package, for vex_add_resources(...
# ENGINE), which packs them into a game's own archive; in the tree ENGINE
# takes them from where the engine's archive does.
include(GNUInstallDirs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/Vex/resources)
install(FILES ${VEX_INTERFACE_FONT} DESTINATION ${CMAKE_INSTALL_DATADIR}/Vex/resources/fonts RENAME menus.ttf)
set(VEX_ENGINE_RESOURCES_DIR ${PROJECT_SOURCE_DIR}/resources)
set(VEX_ENGINE_RESOURCE_FILES ${VEX_INTERFACE_FONT} fonts/menus.ttf)
