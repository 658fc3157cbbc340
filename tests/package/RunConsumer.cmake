# cmake -P script: install, check the installed headers, configure and build
# the consumer, run it.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "command failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The package holds exactly the public headers: none of the engine's
# internal ones (the diff's index and insides, the patch's implementation,
# the platform layer, ...).
file(STRINGS ${PUBLIC_HEADERS} expected)
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/include/*)
list(SORT expected)
list(SORT installed)
if(NOT installed STREQUAL expected)
  set(extra ${installed})
  list(REMOVE_ITEM extra ${expected})
  set(missing ${expected})
  list(REMOVE_ITEM missing ${installed})
  message(FATAL_ERROR "installed headers differ from the public list\n  not public: ${extra}\n  missing: ${missing}")
endif()
foreach(internal Vex/DiffImpl.h Vex/DiffIndex.h Vex/PatchImpl.h Vex/Threads.h Vex/DensityNode.h Vex/Platform)
  if(EXISTS ${prefix}/include/${internal})
    message(FATAL_ERROR "the internal ${internal} is installed")
  endif()
endforeach()
if(NOT "include/Vex/UI/Generic.h" IN_LIST installed OR NOT "include/Vex/Module/SoundEngine.h" IN_LIST installed)
  message(FATAL_ERROR "the UI and module headers are not installed under include/Vex/")
endif()

# The consumer is copied out of the tree: the test changes its resources.
# The starter program goes with the examples' shared helper, which it
# includes by a relative path.
if(PROGRAM STREQUAL "vex-hello")
  file(COPY ${EXAMPLES_DIR}/hello ${EXAMPLES_DIR}/common DESTINATION ${WORK_DIR}/examples)
  set(source ${WORK_DIR}/examples/hello)
else()
  file(COPY ${CONSUMER_DIR}/ DESTINATION ${WORK_DIR}/consumer)
  set(source ${WORK_DIR}/consumer)
endif()
set(configure_flags -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
run(${CMAKE_COMMAND} -S ${source} -B ${WORK_DIR}/build ${configure_flags} -DMESA_DRIVER=${MESA_DRIVER})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)

# Runs the command and expects the status, and output on standard error
# matching the pattern.
function(expect_status status pattern)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL status OR NOT "${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "expected status ${status} and '${pattern}' on standard error from ${ARGN}, got "
                        "(${result}):\n${out}\n${err}")
  endif()
endfunction()

if(PROGRAM STREQUAL "vex-hello")
  if("$ENV{DISPLAY}" STREQUAL "")
    message(STATUS "no display: the window is not opened")
    return()
  endif()
  # A home of its own, where the configuration keeps the slider's setting
  # between runs.
  set(home ${WORK_DIR}/home)
  file(MAKE_DIRECTORY "${home}/My Games/Veldra Prototype")
  set(hello ${CMAKE_COMMAND} -E env HOME=${home} ${WORK_DIR}/build/vex-hello)

  # The picture at the size asked for: the background lit by the setting
  # (r g b), the greeting, the panel, the button and the slider drawing many
  # colours over it.
  set(picture ${WORK_DIR}/hello.png)
  function(expect_picture r g b)
    file(REMOVE ${picture})
    run(${hello} --screenshot ${picture} --frames 30 --size 640x400 WORKING_DIRECTORY ${WORK_DIR}/build)
    if(NOT last_output MATCHES "vex-hello: Not clicked yet\n")
      message(FATAL_ERROR "unexpected output: ${last_output}")
    endif()
    run(${PICTURE_CHECK} ${picture})
    if(NOT last_output MATCHES "^640 x 400, ([0-9]+) colours, corner ([0-9]+) ([0-9]+) ([0-9]+)\n$")
      message(FATAL_ERROR "the picture is not 640 x 400: ${last_output}")
    endif()
    set(colours ${CMAKE_MATCH_1})
    set(off 0)
    foreach(pair "${CMAKE_MATCH_2};${r}" "${CMAKE_MATCH_3};${g}" "${CMAKE_MATCH_4};${b}")
      list(GET pair 0 got)
      list(GET pair 1 want)
      math(EXPR off "${off} + (${got} - ${want}) * (${got} - ${want})")
    endforeach()
    # Within one step of rounding on each channel.
    if(colours LESS 50 OR off GREATER 3)
      message(FATAL_ERROR "the picture is blank or not the program's with the background ${r} ${g} ${b}: "
                          "${last_output}")
    endif()
  endfunction()
  expect_picture(32 43 62)

  # Played through the window system: three clicks on the button, the
  # slider set to three quarters, Escape. The next picture shows the setting
  # kept in config.bin.
  run(sh ${CMAKE_CURRENT_LIST_DIR}/PlayHello.sh ${hello} WORKING_DIRECTORY ${WORK_DIR}/build)
  if(NOT last_output MATCHES "vex-hello: Clicked 3 times\n")
    message(FATAL_ERROR "the button did not count three clicks: ${last_output}")
  endif()
  expect_picture(70 87 126)

  # Wrong options, and a picture that cannot be written.
  expect_status(1 "vex-hello: --frames takes a whole number from 1 to 1000000, not \"none\"\nusage: vex-hello "
                ${hello} --screenshot ${picture} --frames none)
  expect_status(1 "vex-hello: cannot write the screenshot ${WORK_DIR}/missing/hello.png\n"
                ${hello} --screenshot ${WORK_DIR}/missing/hello.png --frames 2 WORKING_DIRECTORY ${WORK_DIR}/build)
elseif(PROGRAM STREQUAL "vex-consumer-window")
  if("$ENV{DISPLAY}" STREQUAL "")
    message(STATUS "no display: the window is not opened")
    return()
  endif()
  run(${WORK_DIR}/build/vex-consumer-window)
  if(NOT last_output MATCHES "window 320 x 240, renderer on top")
    message(FATAL_ERROR "unexpected output: ${last_output}")
  endif()
else()
  run(${WORK_DIR}/build/vex-consumer WORKING_DIRECTORY ${WORK_DIR}/build)
  if(NOT last_output MATCHES "hash 439c2f4b" OR NOT last_output MATCHES "resource: packed by vex_add_resources\n")
    message(FATAL_ERROR "unexpected output: ${last_output}")
  endif()
  # A changed resource is packed again by the next build.
  file(WRITE ${WORK_DIR}/consumer/resources/text/greeting.txt "changed after the first build\n")
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
  run(${WORK_DIR}/build/vex-consumer WORKING_DIRECTORY ${WORK_DIR}/build)
  if(NOT last_output MATCHES "resource: changed after the first build\n")
    message(FATAL_ERROR "the changed resource was not packed again: ${last_output}")
  endif()

  # Resources folders that cannot be packed: a missing folder stops the
  # configuration, one the archive cannot hold fails the build, each with a
  # message that says why.
  function(expect_failure step pattern)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    # CMake wraps a message's lines at spaces wherever the paths in it end
    # (a longer build folder, one with a space): the pattern is matched
    # against the words joined by single spaces.
    string(REGEX REPLACE "[ \n]+" " " words "${out}${err}")
    if(result EQUAL 0 OR NOT "${words}" MATCHES "${pattern}")
      message(FATAL_ERROR "${step}: expected a failure matching '${pattern}', got (${result}):\n${out}\n${err}")
    endif()
  endfunction()
  foreach(case missing same-name)
    set(project ${WORK_DIR}/${case})
    file(WRITE ${project}/CMakeLists.txt "cmake_minimum_required(VERSION 3.20)\nproject(${case} LANGUAGES CXX)\n"
         "find_package(Vex REQUIRED)\nadd_executable(game game.cpp)\nvex_add_resources(game data)\n")
    file(WRITE ${project}/game.cpp "int main() { return 0; }\n")
  endforeach()
  expect_failure("a missing folder" "vex_add_resources: the resources folder .*/missing/data does not exist"
                 ${CMAKE_COMMAND} -S ${WORK_DIR}/missing -B ${WORK_DIR}/missing/build ${configure_flags})
  file(WRITE ${WORK_DIR}/same-name/data/Title.txt "one")
  file(WRITE ${WORK_DIR}/same-name/data/title.txt "two")
  run(${CMAKE_COMMAND} -S ${WORK_DIR}/same-name -B ${WORK_DIR}/same-name/build ${configure_flags})
  expect_failure("two names equal once lower-cased" "vex-archive: \"[Tt]itle.txt\" and \"[Tt]itle.txt\" have the same entry name"
                 ${CMAKE_COMMAND} --build ${WORK_DIR}/same-name/build)

  # ENGINE packs the engine's installed resources first; a game's file of
  # the same name replaces the engine's.
  set(project ${WORK_DIR}/engine)
  file(WRITE ${project}/CMakeLists.txt "cmake_minimum_required(VERSION 3.20)\nproject(engine LANGUAGES CXX)\n"
       "find_package(Vex REQUIRED)\nadd_executable(game game.cpp)\nvex_add_resources(game data ENGINE)\n")
  file(WRITE ${project}/game.cpp "int main() { return 0; }\n")
  file(WRITE ${project}/data/shaders/vert_ui.jsl "the game's own")
  file(WRITE ${project}/data/levels/one.txt "level one")
  run(${CMAKE_COMMAND} -S ${project} -B ${project}/build ${configure_flags})
  run(${CMAKE_COMMAND} --build ${project}/build)
  run(${prefix}/bin/vex-archive extract ${project}/build/resources.bin ${project}/unpacked)
  file(GLOB_RECURSE unpacked RELATIVE ${project}/unpacked ${project}/unpacked/*)
  file(GLOB_RECURSE engine RELATIVE ${prefix}/share/Vex/resources ${prefix}/share/Vex/resources/*)
  list(TRANSFORM engine TOLOWER)
  set(expected ${engine} levels/one.txt)
  list(SORT expected)
  list(SORT unpacked)
  file(READ ${project}/unpacked/shaders/vert_ui.jsl replaced)
  if(NOT unpacked STREQUAL expected OR NOT replaced STREQUAL "the game's own" OR
     NOT "fonts/menus.ttf" IN_LIST unpacked OR NOT "shaders/frag_ui_panel.jsl" IN_LIST unpacked)
    message(FATAL_ERROR "ENGINE packed ${unpacked} (vert_ui.jsl: '${replaced}'), not the engine's ${engine} with "
                        "the game's levels/one.txt and its own vert_ui.jsl")
  endif()
  # A package whose resources are gone stops the configuration.
  file(RENAME ${prefix}/share/Vex/resources ${prefix}/share/Vex/away)
  expect_failure("ENGINE without the engine's resources"
                 "vex_add_resources: the engine's resources are not there[ \n]+\\([^)]*/share/Vex/resources\\)"
                 ${CMAKE_COMMAND} -S ${project} -B ${project}/build-without ${configure_flags})
  file(RENAME ${prefix}/share/Vex/away ${prefix}/share/Vex/resources)
endif()
message(STATUS "${last_output}")
