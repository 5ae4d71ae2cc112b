# check_payload_file(<file>)
#
# Stops with an error unless <file> is a file smaller than 2 GiB: the program keeps each
# payload length in 32 bits.
#
# Also runs on its own, as the build step that checks a payload file made by the build:
#   cmake -DPAYLOAD_FILE=<file> -P CheckPayloadFile.cmake
function(check_payload_file file)
    if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
        message(FATAL_ERROR "Payload file not found: ${file}")
    endif()
    file(SIZE "${file}" size)
    if(size GREATER_EQUAL 2147483648)
        message(FATAL_ERROR
            "Payload file ${file} is ${size} bytes; a payload file must be smaller "
            "than 2 GiB (2147483648 bytes).")
    endif()
endfunction()

if("${CMAKE_SCRIPT_MODE_FILE}" STREQUAL "${CMAKE_CURRENT_LIST_FILE}")
    check_payload_file("${PAYLOAD_FILE}")
endif()
