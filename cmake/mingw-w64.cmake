# SPDX-License-Identifier: MIT
# Cross-compiling for Windows with Debian's mingw-w64 (the POSIX-threads flavour, which
# std::thread and GoogleTest need), for 64-bit Windows or, with -DLRESET_MINGW_ARCH=i686, for
# 32-bit Windows (and 32-bit Wine prefixes). The programs are linked statically so that they run
# under Wine, or on Windows, without the compiler's DLLs beside them.
set(LRESET_MINGW_ARCH x86_64 CACHE STRING "The Windows architecture to build for: x86_64 or i686")
set_property(CACHE LRESET_MINGW_ARCH PROPERTY STRINGS x86_64 i686)
if(NOT LRESET_MINGW_ARCH MATCHES "^(x86_64|i686)$")
    message(FATAL_ERROR "LRESET_MINGW_ARCH is x86_64 or i686, not '${LRESET_MINGW_ARCH}'")
endif()
# The checks that CMake compiles on the side read this file again, without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LRESET_MINGW_ARCH)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${LRESET_MINGW_ARCH})

set(mingw_prefix ${LRESET_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Run cross-built programs (test discovery, try_run) under Wine when asked to.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
