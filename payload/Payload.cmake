# add_payload_object(<target> <module file> <UI description file>)
#
# Makes an object library whose one object holds the two files' bytes unchanged, with
# the symbols PluginModuleData/PluginModuleEnd and UiDescriptionData/UiDescriptionEnd.
# The program keeps each length in 32 bits, so a file of 2 GiB or more is refused: a
# file that is given is checked now, at configure time; a file that the build makes (an
# OUTPUT of add_custom_command) is checked by the build, before the object is made.
set(PAYLOAD_RULE_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${PAYLOAD_RULE_DIR}/CheckPayloadFile.cmake)

function(add_payload_object target module_file uidesc_file)
    set(made_by_build)
    foreach(file IN ITEMS "${module_file}" "${uidesc_file}")
        get_property(generated SOURCE "${file}" PROPERTY GENERATED)
        if(generated)
            list(APPEND made_by_build "${file}")
        else()
            check_payload_file("${file}")
        endif()
    endforeach()

    set(PAYLOAD_MODULE_FILE "${module_file}")
    set(PAYLOAD_UIDESC_FILE "${uidesc_file}")
    set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}.S")
    configure_file("${PAYLOAD_RULE_DIR}/payload.S.in" "${source}" @ONLY)

    # The assembler's .incbin is no dependency that the build sees: name the files.
    set(object_depends "${module_file}" "${uidesc_file}")
    set(checked)
    if(made_by_build)
        set(checked "${CMAKE_CURRENT_BINARY_DIR}/${target}.checked")
        set(checks)
        foreach(file IN LISTS made_by_build)
            list(APPEND checks COMMAND ${CMAKE_COMMAND} -DPAYLOAD_FILE=${file}
                               -P ${PAYLOAD_RULE_DIR}/CheckPayloadFile.cmake)
        endforeach()
        add_custom_command(OUTPUT "${checked}"
            ${checks}
            COMMAND ${CMAKE_COMMAND} -E touch "${checked}"
            DEPENDS ${made_by_build} ${PAYLOAD_RULE_DIR}/CheckPayloadFile.cmake
            COMMENT "Checking the sizes of ${target}'s files"
            VERBATIM)
        list(APPEND object_depends "${checked}")
    endif()
    set_source_files_properties("${source}" PROPERTIES OBJECT_DEPENDS "${object_depends}")
    add_library(${target} OBJECT "${source}" ${checked})
endfunction()
