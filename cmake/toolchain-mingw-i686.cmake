# Cross build for 32-bit Windows with Debian's mingw-w64 i686 compilers.
#
#   cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
#
# The -posix thread model gives std::thread and std::recursive_mutex (the
# default win32 model lacks them). SSE2 arithmetic keeps float results rounded
# to float instead of x87's extended intermediates. The C++ runtime and the
# thread library are linked in statically, so that the programs import
# nothing but Windows' own DLLs. Programs run under Wine when tested.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VEX_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VEX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VEX_MINGW_PREFIX}-windres)
set(CMAKE_AR ${VEX_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${VEX_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -gdwarf-4 -fno-omit-frame-pointer")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -gdwarf-4 -fno-omit-frame-pointer")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_FIND_ROOT_PATH /usr/${VEX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and gtest_discover_tests run the programs through Wine.
find_program(VEX_WINE NAMES wine)
if(VEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VEX_WINE})
endif()
