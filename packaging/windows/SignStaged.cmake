# SPDX-License-Identifier: MIT
# Run by cpack once it has installed (and stripped) what it packs and before it packs it: signs
# the programs there with scripts/windows-sign.sh, so that the ZIP holds signed programs.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.exe")
if(programs)
    execute_process(COMMAND bash "${CPACK_LRESET_SIGN_SCRIPT}" ${programs} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the programs could not be signed (see above)")
    endif()
endif()
