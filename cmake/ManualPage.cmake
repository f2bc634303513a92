# SPDX-License-Identifier: MIT
# lreset_install_manual(PAGE [COMPONENT NAME]): installs the roff manual page PAGE (beside the
# calling CMakeLists.txt, named like "lreset.1") compressed, as Debian's policy asks; man reads
# it as it is everywhere else. It goes with the install component NAME, by default the default
# one, so that a page travels with its program. The page names its version as
# @PROJECT_VERSION@, filled in here, so that only the project's version is ever written; the
# filled-in page is left at the same name in the calling folder's build folder.
function(lreset_install_manual page)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPONENT" "")
    if(NOT arg_COMPONENT)
        set(arg_COMPONENT ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
    endif()
    get_filename_component(name ${page} NAME)
    string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${name})
    configure_file(${page} ${CMAKE_CURRENT_BINARY_DIR}/${name} @ONLY)
    add_custom_command(OUTPUT ${name}.gz
        COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${CMAKE_CURRENT_BINARY_DIR}/${name}
            ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
        DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${name} VERBATIM)
    string(REPLACE "." "_" target manual_${name})
    add_custom_target(${target} ALL DEPENDS ${name}.gz)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
            COMPONENT ${arg_COMPONENT})
endfunction()
