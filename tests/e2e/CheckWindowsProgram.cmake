# Checks that a program is what players can run on a bare Windows: a 32-bit
# (PE32) console executable for Intel 80386, importing nothing but Windows'
# own DLLs, whose embedded manifest (resource type 24, id 1) asks for
# administrator rights, and which exports the engine's public functions.
#
#   cmake -DPROGRAM=Updater.exe -DOBJDUMP=... -DWINDRES=... -P CheckWindowsProgram.cmake

cmake_minimum_required(VERSION 3.20)

foreach(variable PROGRAM OBJDUMP WINDRES)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

set(failures)
# expect_match(TEXT REGEX WANTED WHAT): the first group of REGEX in TEXT is WANTED.
function(expect_match text regex wanted what)
  string(REGEX MATCH "${regex}" found "${text}")
  if(NOT CMAKE_MATCH_1 STREQUAL wanted)
    set(failures ${failures} "${what} is '${CMAKE_MATCH_1}', not ${wanted}" PARENT_SCOPE)
  endif()
endfunction()

execute_process(COMMAND ${OBJDUMP} -f -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()

expect_match("${headers}" "file format ([^\n]*)" "pei-i386" "the file format")
expect_match("${headers}" "\nMagic[ \t]+([0-9a-fA-F]+)" "010b" "the optional header's magic (PE32: 010b)")
expect_match("${headers}" "architecture: ([^,\n]*)" "i386" "the machine")
expect_match("${headers}" "\nSubsystem[ \t]+([0-9a-fA-F]+)" "00000003" "the subsystem (console: 3)")

# Windows' own libraries; the debug-help library is loaded at run time.
set(system_dlls advapi32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll
    shell32.dll shlwapi.dll user32.dll version.dll ws2_32.dll)
string(REGEX MATCHALL "DLL Name: [^\n]*" imports "${headers}")
if(NOT imports)
  list(APPEND failures "the program imports no DLL at all")
endif()
set(names)
foreach(line IN LISTS imports)
  string(REGEX REPLACE "DLL Name: *" "" dll "${line}")
  string(STRIP "${dll}" dll)
  list(APPEND names ${dll})
  string(TOLOWER "${dll}" lower)
  if(NOT lower IN_LIST system_dlls)
    list(APPEND failures "it imports ${dll}, which is not one of Windows' own DLLs")
  endif()
endforeach()

# The engine's public functions, under their own (mangled) names.
foreach(symbol _ZN3Vex11CreatePatchEv
        _ZN3Vex2OS17GetRegistryStringERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_
        _ZN3Vex10ProgramLog7MessageERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE)
  string(FIND "${headers}" "] ${symbol}\n" at)
  if(at EQUAL -1)
    list(APPEND failures "the export table lacks ${symbol}")
  endif()
endforeach()

# The resources as a script: the manifest where the loader looks for it.
execute_process(COMMAND ${WINDRES} -i ${PROGRAM} -O rc OUTPUT_VARIABLE resources RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT resources MATCHES "(^|\n)1 24 ")
  list(APPEND failures "there is no manifest resource of type 24 and id 1")
endif()
file(STRINGS ${PROGRAM} levels REGEX "requestedExecutionLevel")
if(NOT levels MATCHES "level=\"requireAdministrator\" uiAccess=\"false\"")
  list(APPEND failures "the manifest does not ask for requireAdministrator without UI access: ${levels}")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${PROGRAM}:\n  ${text}")
endif()
message(STATUS "${PROGRAM}: a PE32 console program for i386 that imports ${names}")
