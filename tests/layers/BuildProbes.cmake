# SPDX-License-Identifier: GPL-3.0-or-later
# Builds each probe of tests/layers and checks the result against its row:
# a refused include fails because its header is not found, nothing else; an
# allowed one compiles.
#
#   cmake -D BUILD_DIR=<build folder> -D PROBES=<target|library|header|expected;...>
#         -P BuildProbes.cmake
set(faults "")
foreach(probe IN LISTS PROBES)
    string(REPLACE "|" ";" fields "${probe}")
    list(GET fields 0 target)
    list(GET fields 1 library)
    list(GET fields 2 header)
    list(GET fields 3 expected)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(FIND "${output}" "${header}: No such file or directory" missing)
    if(expected STREQUAL "refused")
        if(result EQUAL 0)
            string(APPEND faults "${library} compiles #include \"${header}\", against the direction\n")
        elseif(missing EQUAL -1)
            string(APPEND faults "${library} with \"${header}\" failed for another reason:\n${output}\n")
        else()
            message(STATUS "refused: ${library} -> ${header}")
        endif()
    elseif(NOT result EQUAL 0)
        string(APPEND faults "${library} does not compile #include \"${header}\":\n${output}\n")
    else()
        message(STATUS "allowed: ${library} -> ${header}")
    endif()
endforeach()
if(faults)
    message(FATAL_ERROR "${faults}")
endif()
