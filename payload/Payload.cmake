# add_payload_object(<target> <module file> <UI description file>)
#
# Makes an object library whose one object holds the two files' bytes unchanged, with
# the symbols PluginModuleData/PluginModuleEnd and UiDescriptionData/UiDescriptionEnd.
# The program keeps each length in 32 bits, so a file of 2 GiB or more is refused.
set(PAYLOAD_RULE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(add_payload_object target module_file uidesc_file)
    foreach(file IN ITEMS "${module_file}" "${uidesc_file}")
        if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
            message(FATAL_ERROR "Payload file not found: ${file}")
        endif()
        file(SIZE "${file}" size)
        if(size GREATER_EQUAL 2147483648)
            message(FATAL_ERROR
                "Payload file ${file} is ${size} bytes; a payload file must be smaller "
                "than 2 GiB (2147483648 bytes).")
        endif()
    endforeach()

    set(PAYLOAD_MODULE_FILE "${module_file}")
    set(PAYLOAD_UIDESC_FILE "${uidesc_file}")
    set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}.S")
    configure_file("${PAYLOAD_RULE_DIR}/payload.S.in" "${source}" @ONLY)
    set_source_files_properties("${source}" PROPERTIES
        OBJECT_DEPENDS "${module_file};${uidesc_file}")
    add_library(${target} OBJECT "${source}")
endfunction()
