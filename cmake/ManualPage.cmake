# SPDX-License-Identifier: MIT
# lreset_install_manual(PAGE): installs the roff manual page PAGE (beside the calling
# CMakeLists.txt, named like "lreset.1") compressed, as Debian's policy asks; man reads it as it
# is everywhere else.
function(lreset_install_manual page)
    get_filename_component(name ${page} NAME)
    string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${name})
    add_custom_command(OUTPUT ${name}.gz
        COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${CMAKE_CURRENT_SOURCE_DIR}/${page}
            ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
        DEPENDS ${page} VERBATIM)
    string(REPLACE "." "_" target manual_${name})
    add_custom_target(${target} ALL DEPENDS ${name}.gz)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
