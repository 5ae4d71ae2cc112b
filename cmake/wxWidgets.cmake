# Provides the interface target wxmsw: wxWidgets 3.2 for MSW (core and base), static.
# With WX_PREFIX set, its wx-config is asked (the cross build); otherwise CMake's own
# FindwxWidgets looks for an installed toolkit (a native build on Windows).
set(WX_PREFIX "" CACHE PATH "Prefix of a static wxWidgets 3.2 for MSW with its wx-config")

add_library(wxmsw INTERFACE)

if(WX_PREFIX)
    set(wx_config "${WX_PREFIX}/bin/wx-config")
    if(NOT EXISTS "${wx_config}")
        message(FATAL_ERROR "No wx-config in ${WX_PREFIX}/bin: build the toolkit with scripts/build-wxwidgets")
    endif()
    execute_process(COMMAND sh "${wx_config}" --static=yes --unicode=yes --cxxflags
        OUTPUT_VARIABLE wx_cxxflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND sh "${wx_config}" --static=yes --unicode=yes --libs core,base
        OUTPUT_VARIABLE wx_libs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(wx_cxxflags UNIX_COMMAND "${wx_cxxflags}")
    separate_arguments(wx_libs UNIX_COMMAND "${wx_libs}")

    foreach(flag IN LISTS wx_cxxflags)
        if(flag MATCHES "^-I(.+)")
            # System headers: the toolkit's warnings are not ours.
            target_include_directories(wxmsw SYSTEM INTERFACE "${CMAKE_MATCH_1}")
        elseif(flag MATCHES "^-D(.+)")
            target_compile_definitions(wxmsw INTERFACE "${CMAKE_MATCH_1}")
        else()
            target_compile_options(wxmsw INTERFACE "${flag}")
        endif()
    endforeach()
    # The subsystem is chosen per executable, so the tests can keep a console.
    list(REMOVE_ITEM wx_libs "-mwindows" "-Wl,--subsystem,windows")
    target_link_libraries(wxmsw INTERFACE ${wx_libs})
else()
    set(wxWidgets_USE_STATIC ON)
    find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
    target_include_directories(wxmsw SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(wxmsw INTERFACE ${wxWidgets_DEFINITIONS})
    target_link_libraries(wxmsw INTERFACE ${wxWidgets_LIBRARIES})
endif()
