# Runs the payload rule's size check in script mode, for the tests:
#   cmake -DMODULE=<file> -DUIDESC=<file> -DOUT=<scratch folder> -P payload_limit.cmake
# add_library() is not available here, so a payload that passes the check ends at that
# call with CMake's own error instead of the size message.
include(${CMAKE_CURRENT_LIST_DIR}/../../payload/Payload.cmake)
set(CMAKE_CURRENT_BINARY_DIR "${OUT}")
add_payload_object(limit_check "${MODULE}" "${UIDESC}")
