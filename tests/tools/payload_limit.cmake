# Runs the payload rule's size check in script mode, for the tests:
#   cmake -DMODULE=<file> -DUIDESC=<file> -DOUT=<scratch folder> -P payload_limit.cmake
# A payload that passes the check gets its assembly source written into the scratch
# folder (the rule's next step); the run then ends with CMake's error at the first
# command that only a configure run has.
include(${CMAKE_CURRENT_LIST_DIR}/../../payload/Payload.cmake)
set(CMAKE_CURRENT_BINARY_DIR "${OUT}")
add_payload_object(limit_check "${MODULE}" "${UIDESC}")
