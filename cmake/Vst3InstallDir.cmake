# zorvane_vst3_install_dir(<out> PREFIX <install prefix> HOME <home folder or empty> [WINDOWS])
# Where cmake --install puts the bundle when ZORVANE_VST3_INSTALL_DIR is empty:
# on Windows the system's 64-bit VST 3 folder below the prefix, which is the
# drive (C:/); on Linux ~/.vst3 for a prefix inside
# the home folder (hosts scan ~/.vst3, never ~/.local/lib/vst3), else
# lib/vst3 below the prefix. tests/packaging/check_vst3_install_dir.cmake
# tries the cases.
function(zorvane_vst3_install_dir out)
    cmake_parse_arguments(ARG "WINDOWS" "PREFIX;HOME" "" ${ARGN})
    if(ARG_WINDOWS)
        set(${out} "Program Files/Common Files/VST3" PARENT_SCOPE)
        return()
    endif()
    set(dir lib/vst3)
    # A home of "/" would hold every prefix.
    if(NOT "${ARG_HOME}" STREQUAL "" AND NOT "${ARG_HOME}" STREQUAL "/")
        set(home "${ARG_HOME}")
        cmake_path(IS_PREFIX home "${ARG_PREFIX}" NORMALIZE inside)
        if(inside)
            cmake_path(APPEND home .vst3 OUTPUT_VARIABLE dir)
        endif()
    endif()
    set(${out} "${dir}" PARENT_SCOPE)
endfunction()
