# Provides the interface target wxmsw: wxWidgets 3.2 for MSW (core and base), static.
# With WX_PREFIX set, its wx-config is asked (the cross build); otherwise CMake's own
# FindwxWidgets looks for an installed toolkit (a native build on Windows).
set(WX_PREFIX "" CACHE PATH "Prefix of a static wxWidgets 3.2 for MSW with its wx-config")

add_library(wxmsw INTERFACE)

# wx_delay_load(<dll> <list variable> [<file>]): in the list of link libraries, replaces
# -l<dll> with an import library of our own that loads the DLL's file (default <dll>.dll)
# on the first call into it. Its entries are those of MinGW-w64's import library for the
# same DLL.
function(wx_delay_load dll libs_var)
    set(dll_file "${dll}.dll")
    if(ARGC GREATER 2)
        set(dll_file "${ARGV2}")
    endif()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${dll}.a
        OUTPUT_VARIABLE import_lib OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_NM} -g --defined-only "${import_lib}"
        OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "__imp_[A-Za-z0-9_]+" entries "${symbols}")
    list(TRANSFORM entries REPLACE "^__imp_" "")
    list(REMOVE_DUPLICATES entries)
    if(NOT entries)
        message(FATAL_ERROR "No entries found in ${import_lib}")
    endif()
    string(JOIN "\n" exports ${entries})
    set(dir "${CMAKE_BINARY_DIR}/delayload")
    file(WRITE "${dir}/${dll}.def" "LIBRARY ${dll_file}\nEXPORTS\n${exports}\n")
    if(NOT CMAKE_DLLTOOL)
        string(REGEX REPLACE "nm$" "dlltool" CMAKE_DLLTOOL "${CMAKE_NM}")
    endif()
    execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def "${dir}/${dll}.def"
        --output-delaylib "${dir}/lib${dll}_delay.a" COMMAND_ERROR_IS_FATAL ANY)
    set(libs ${${libs_var}})
    list(TRANSFORM libs REPLACE "^-l${dll}$" "${dir}/lib${dll}_delay.a")
    set(${libs_var} ${libs} PARENT_SCOPE)
endfunction()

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
    # Every DLL but kernel32 and msvcrt is delay-loaded: loaded on the first call into
    # it, after the program's entry point has restricted the DLL search to the system
    # folder (src/App/Entry.cpp). A DLL imported the usual way is loaded before that,
    # with the DLLs it imports, and those are looked for beside the program first
    # unless Windows counts them among its known DLLs; under Wine even a known DLL
    # brings in others that way (its user32 imports version.dll). The compiler adds
    # user32 to every program's link by itself, so it is named here to be replaced.
    # comdlg32, loaded late, also keeps winspool.drv, whose start-up looks for
    # printers, out of every start: it comes with the first file dialog instead.
    list(APPEND wx_libs -luser32)
    foreach(dll IN ITEMS advapi32 comctl32 comdlg32 gdi32 ole32 oleaut32 rpcrt4 shell32
                         shlwapi user32 uxtheme version winhttp winmm ws2_32)
        wx_delay_load(${dll} wx_libs)
    endforeach()
    # The print spooler's file is a .drv.
    wx_delay_load(winspool wx_libs winspool.drv)
    target_link_libraries(wxmsw INTERFACE ${wx_libs})
else()
    set(wxWidgets_USE_STATIC ON)
    find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
    target_include_directories(wxmsw SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(wxmsw INTERFACE ${wxWidgets_DEFINITIONS})
    target_link_libraries(wxmsw INTERFACE ${wxWidgets_LIBRARIES})
endif()
