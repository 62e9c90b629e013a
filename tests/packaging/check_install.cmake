# cmake --install as a user runs it, into a scratch root, and the installed tool
# rendering through the installed bundle:
#   cmake -DBUILD=<build dir> -DWORK=<dir> -DMODE=destdir|prefix -DFILES=<a,b,...>
#         [-DRENDER=<tool> -DBUNDLE=<bundle> [-DLAUNCHER=<program>]] -P check_install.cmake
# MODE destdir installs with DESTDIR=<WORK>/root (the configured locations, which
# may lie outside the prefix), prefix with --prefix <WORK>/root. FILES, RENDER and
# BUNDLE are paths below <WORK>/root.
cmake_minimum_required(VERSION 3.25)
foreach(var BUILD WORK MODE FILES)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_install.cmake needs -D${var}=...")
    endif()
endforeach()
set(root "${WORK}/root")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${root}")
if(MODE STREQUAL "destdir")
    set(ENV{DESTDIR} "${root}")
    set(install "${CMAKE_COMMAND}" --install "${BUILD}")
else()
    set(install "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${root}")
endif()
execute_process(COMMAND ${install} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

file(GLOB_RECURSE installed RELATIVE "${root}" "${root}/*")
list(SORT installed)
string(REPLACE "," ";" expected "${FILES}")
list(SORT expected)
if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "cmake --install wrote\n  ${installed}\ninstead of\n  ${expected}")
endif()

if(DEFINED RENDER)
    execute_process(COMMAND ${LAUNCHER} "${root}/${RENDER}" --plugin "${root}/${BUNDLE}" --length 0.5 --tail 0 -o "${WORK}/out.wav"
                    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
    file(SIZE "${WORK}/out.wav" size)
    if(NOT status EQUAL 0 OR size LESS 190000 OR NOT out MATCHES "Peak [0-9]" OR out MATCHES "-inf dBFS")
        message(FATAL_ERROR "the installed tool did not render through the installed bundle (${status}):\n${out}")
    endif()
endif()
