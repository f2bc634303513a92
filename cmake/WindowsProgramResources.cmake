# SPDX-License-Identifier: MIT
# What Windows reads from a program's own file, given to one of ours: its version resource
# (shown in the file's Properties, Task Manager and Apps and features), its manifest (the
# Windows versions it knows, no elevation, how it is scaled) and, when named, its icon. The
# version is the project's and the copyright line is LICENSE's, so neither is written twice.
# Windows shows FileDescription as the program's name (Task Manager, "Open with"): it is the
# program's name, and DESCRIPTION, what it does, goes to Comments.
#
# lreset_windows_program_resources(TARGET DESCRIPTION text [ICON file.ico])
function(lreset_windows_program_resources target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION;ICON" "")
    if(NOT arg_DESCRIPTION)
        message(FATAL_ERROR "lreset_windows_program_resources(${target}) needs a DESCRIPTION")
    endif()

    # FILEVERSION takes four numbers; the parts the project version leaves out are 0.
    set(numbers "")
    foreach(part MAJOR MINOR PATCH TWEAK)
        set(number "${PROJECT_VERSION_${part}}")
        if(number STREQUAL "")
            set(number 0)
        endif()
        list(APPEND numbers ${number})
    endforeach()
    list(JOIN numbers "," version_commas)
    list(JOIN numbers "." version_dots)

    file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" copyright REGEX "^Copyright " LIMIT_COUNT 1)
    if(copyright STREQUAL "")
        message(FATAL_ERROR "LICENSE has no Copyright line")
    endif()
    # The resource compiler reads "" as one quote inside a string.
    string(REPLACE "\"" "\"\"" copyright "${copyright}")
    string(REPLACE "\"" "\"\"" description "${arg_DESCRIPTION}")

    get_target_property(output_name ${target} OUTPUT_NAME)
    if(NOT output_name)
        set(output_name ${target})
    endif()
    set(file_name "${output_name}${CMAKE_EXECUTABLE_SUFFIX}")

    set(manifest "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest.in" "${manifest}" @ONLY)
    set(icon_line "")
    set(depends "${manifest}")
    if(arg_ICON)
        set(icon_line "MAINICON ICON \"${arg_ICON}\"")
        list(APPEND depends "${arg_ICON}")
    endif()
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}-program.rc")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/windows/ProgramResources.rc.in" "${rc}" @ONLY)
    set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${depends}")
    target_sources(${target} PRIVATE "${rc}")
endfunction()
