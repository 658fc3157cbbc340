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
file(COPY ${CONSUMER_DIR}/ DESTINATION ${WORK_DIR}/consumer)
set(configure_flags -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
run(${CMAKE_COMMAND} -S ${WORK_DIR}/consumer -B ${WORK_DIR}/build ${configure_flags} -DMESA_DRIVER=${MESA_DRIVER})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
if(PROGRAM STREQUAL "vex-consumer-window")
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
endif()
message(STATUS "${last_output}")
