# Where cmake --install puts the bundle, for a table of prefixes and homes:
#   cmake -P check_vst3_install_dir.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Vst3InstallDir.cmake)

# prefix | home | expected
set(cases
    "/home/ann/.local|/home/ann|/home/ann/.vst3"
    "/home/ann/|/home/ann|/home/ann/.vst3"
    "/home/ann/opt/zorvane|/home/ann/|/home/ann/.vst3"
    "/home/ann/../bob/.local|/home/ann|lib/vst3"
    "/home/ann2/.local|/home/ann|lib/vst3"
    "/usr|/home/ann|lib/vst3"
    "/usr/local|/home/ann|lib/vst3"
    "/opt/zorvane|/root|lib/vst3"
    "/usr|/|lib/vst3"
    "/usr||lib/vst3")
set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 prefix)
    list(GET fields 1 home)
    list(GET fields 2 expected)
    zorvane_vst3_install_dir(got PREFIX "${prefix}" HOME "${home}")
    if(NOT got STREQUAL expected)
        string(APPEND failures "\n  prefix ${prefix}, home \"${home}\": ${got}, not ${expected}")
    endif()
endforeach()
zorvane_vst3_install_dir(got WINDOWS)
if(NOT got STREQUAL "Program Files/Common Files/VST3")
    string(APPEND failures "\n  Windows: ${got}")
endif()
if(failures)
    message(FATAL_ERROR "wrong VST 3 install folders:${failures}")
endif()
