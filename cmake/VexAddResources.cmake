# vex_add_resources(<target> <folder> [ENGINE] [OUTPUT <file>] [FILES <source> <name> ...])
#
# Packs every file below <folder> (relative to the calling CMakeLists.txt
# when not absolute) with vex-archive into a resource archive at build time:
# "resources.bin" beside <target>'s program, or <file>. FILES adds files from
# elsewhere under the entry names given (a font copied in at build time, for
# instance). ENGINE adds the engine's own resources first (its shaders and
# the interface font, which its widgets and icons draw with; the installed
# package has them in share/Vex/resources): a file of <folder> or of FILES
# under the same name replaces the engine's. The archive is packed again when
# a file of the folder, a FILES source, an engine resource or vex-archive
# changes; a file added to or removed from the folder is seen at the next
# build too (the folder is listed again at each build). Building an
# executable <target> builds its archive; the archive is also part of the
# default build.
#
# A folder that is not there stops the configuration. A folder that the
# archive cannot hold (more than 1023 files, the engine's included with
# ENGINE; two names equal once lower-cased) fails the build with
# vex-archive's message.
#
# vex-archive is the tree's own target where there is one, otherwise the
# installed package's Vex::vex-archive.
# The commands that copy each <source> <name> pair into the staging folder
# (in <copies_var>) and the absolute sources (in <sources_var>).
function(_vex_resource_copies staging copies_var sources_var)
  set(copies)
  set(sources)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs source name)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(parent "${staging}/${name}" DIRECTORY)
    list(APPEND copies
      COMMAND ${CMAKE_COMMAND} -E make_directory ${parent}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${staging}/${name})
    list(APPEND sources ${source})
  endwhile()
  set(${copies_var} ${copies} PARENT_SCOPE)
  set(${sources_var} ${sources} PARENT_SCOPE)
endfunction()

function(vex_add_resources target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "ENGINE" "OUTPUT" "FILES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vex_add_resources: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "vex_add_resources: ${target} is not a target")
  endif()
  get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT IS_DIRECTORY "${folder}")
    message(FATAL_ERROR "vex_add_resources: the resources folder ${folder} does not exist")
  endif()
  list(LENGTH arg_FILES count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "vex_add_resources: FILES takes pairs of a source file and an entry name")
  endif()

  set(staging ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(engine_copies)
  set(engine_files)
  if(arg_ENGINE)
    if(NOT VEX_ENGINE_RESOURCES_DIR OR NOT IS_DIRECTORY "${VEX_ENGINE_RESOURCES_DIR}")
      message(FATAL_ERROR "vex_add_resources: the engine's resources are not there (${VEX_ENGINE_RESOURCES_DIR})")
    endif()
    file(GLOB_RECURSE engine_files CONFIGURE_DEPENDS "${VEX_ENGINE_RESOURCES_DIR}/*")
    _vex_resource_copies(${staging} engine_copies engine_sources ${VEX_ENGINE_RESOURCE_FILES})
    set(engine_copies COMMAND ${CMAKE_COMMAND} -E copy_directory ${VEX_ENGINE_RESOURCES_DIR} ${staging}
      ${engine_copies})
    list(APPEND engine_files ${engine_sources})
  endif()

  if(TARGET vex-archive)
    set(tool vex-archive)
  elseif(TARGET Vex::vex-archive)
    set(tool Vex::vex-archive)
  else()
    message(FATAL_ERROR "vex_add_resources: no vex-archive to pack ${folder} with")
  endif()

  if(arg_OUTPUT)
    get_filename_component(output "${arg_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  else()
    get_target_property(programs ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT programs)
      set(programs ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set(output ${programs}/resources.bin)
  endif()

  # The folder is copied into a staging folder with the extra files, and the
  # staging folder packed: the source tree is never written.
  _vex_resource_copies(${staging} copies sources ${arg_FILES})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${folder}/*")
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${staging}
    ${engine_copies}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${folder} ${staging}
    ${copies}
    COMMAND ${tool} pack ${staging} -o ${output}
    DEPENDS ${tool} ${files} ${sources} ${engine_files}
    COMMENT "Packing ${folder} into ${output}"
    VERBATIM)
  add_custom_target(${target}_resources ALL DEPENDS ${output})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    add_dependencies(${target} ${target}_resources)
  endif()
endfunction()
