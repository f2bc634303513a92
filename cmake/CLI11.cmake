# SPDX-License-Identifier: MIT
# CLI11, the header-only command-line parser of lyrano-reg, as the target CLI11::CLI11.
#
# A native build takes Debian's package as it is. A cross build cannot use the build machine's
# /usr/include, whose other headers are not for the target: it gets a folder of its own in the
# build tree that holds a copy of CLI/ and nothing else.
if(NOT CMAKE_CROSSCOMPILING)
    find_package(CLI11 2.1 REQUIRED CONFIG)
    return()
endif()

set(cli11_headers "/usr/include/CLI" CACHE PATH "The CLI/ folder of CLI11's headers (libcli11-dev)")
if(NOT EXISTS "${cli11_headers}/CLI.hpp")
    message(FATAL_ERROR "CLI11 not found in ${cli11_headers}: install libcli11-dev")
endif()
set(cli11_include "${CMAKE_BINARY_DIR}/cli11-include")
file(COPY "${cli11_headers}" DESTINATION "${cli11_include}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${cli11_include}")
