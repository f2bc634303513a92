# SPDX-License-Identifier: MIT
# Installs one component of a build tree into an empty staging root, as a packager does:
#   cmake -DBUILD_DIR=<build> -DCOMPONENT=<name> -DDESTDIR=<root> -P InstallComponent.cmake
file(REMOVE_RECURSE "${DESTDIR}")
set(ENV{DESTDIR} "${DESTDIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component "${COMPONENT}"
                COMMAND_ERROR_IS_FATAL ANY)
