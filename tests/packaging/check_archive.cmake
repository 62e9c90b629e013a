# Builds the release archive into a scratch folder, checks that it holds
# exactly the bundle, README.md, MANUAL.md and LICENSE under one top folder, unpacks it and
# renders through the unpacked bundle (stripped, as users get it):
#   cmake -DCPACK_CONFIG=<CPackConfig.cmake> -DWORK=<dir> -DARCHIVE=<file name>
#         -DLIBRARY=<Contents/<arch>/<file>> -DRENDER=<tool, with its emulator first> -P check_archive.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var CPACK_CONFIG WORK ARCHIVE LIBRARY RENDER)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_archive.cmake needs -D${var}=...")
    endif()
endforeach()
string(REPLACE "," ";" RENDER "${RENDER}")

if(ARCHIVE MATCHES "\\.zip$")
    set(generator ZIP)
else()
    set(generator TGZ)
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CMAKE_CPACK_COMMAND}" -G ${generator} --config "${CPACK_CONFIG}" -B "${WORK}"
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/${ARCHIVE}")
    message(FATAL_ERROR "cpack did not write ${ARCHIVE}:\n${out}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${WORK}/${ARCHIVE}" OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" entries "${listing}")
set(files "")
foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "/$") # folders
        list(APPEND files "${entry}")
    endif()
endforeach()
list(SORT files)
string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" top "${ARCHIVE}")
set(expected "${top}/LICENSE" "${top}/README.md" "${top}/MANUAL.md" "${top}/Zorvane.vst3/${LIBRARY}"
    "${top}/Zorvane.vst3/Contents/Resources/moduleinfo.json")
list(SORT expected)
if(NOT files STREQUAL expected)
    message(FATAL_ERROR "${ARCHIVE} holds\n  ${files}\ninstead of\n  ${expected}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${WORK}/${ARCHIVE}" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE status)
execute_process(COMMAND ${RENDER} --plugin "${WORK}/${top}/Zorvane.vst3" --length 0.5 --tail 0 -o "${WORK}/out.wav"
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/out.wav")
    message(FATAL_ERROR "rendering through the unpacked bundle failed (${status}):\n${out}")
endif()
message(STATUS "${ARCHIVE}: ${files}; the unpacked bundle renders")
