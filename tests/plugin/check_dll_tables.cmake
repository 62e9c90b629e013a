# Reads a Windows DLL's export and import tables with the MinGW objdump:
#   cmake -DOBJDUMP=<objdump> -DLIBRARY=<dll> -DEXPORTS=<a,b,c> -DSYSTEM_DLLS=<x.dll,...> -P check_dll_tables.cmake
# Fails unless the DLL exports exactly EXPORTS and imports from SYSTEM_DLLS
# only (names compared without case, as Windows does).
cmake_minimum_required(VERSION 3.25)

foreach(var OBJDUMP LIBRARY EXPORTS SYSTEM_DLLS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_dll_tables.cmake needs -D${var}=...")
    endif()
endforeach()

string(REPLACE "," ";" EXPORTS "${EXPORTS}")
string(REPLACE "," ";" SYSTEM_DLLS "${SYSTEM_DLLS}")

execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}" OUTPUT_VARIABLE dump ERROR_VARIABLE dumpError
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${LIBRARY} failed: ${dumpError}")
endif()
string(REPLACE "\n" ";" lines "${dump}")

# Exports: the "[Ordinal/Name Pointer] Table" lists one "[   n] Name" per line.
set(exported "")
set(inNameTable OFF)
foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
        set(inNameTable ON)
    elseif(inNameTable AND line MATCHES "^[ \t]+\\[ *[0-9]+\\] (.+)$")
        list(APPEND exported "${CMAKE_MATCH_1}")
    elseif(inNameTable)
        set(inNameTable OFF)
    endif()
endforeach()

set(imported "")
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*DLL Name: (.+)$")
        string(TOLOWER "${CMAKE_MATCH_1}" dll)
        list(APPEND imported "${dll}")
    endif()
endforeach()

set(problems "")
set(expected ${EXPORTS})
list(SORT expected)
list(SORT exported)
if(NOT exported STREQUAL expected)
    string(APPEND problems "exports are [${exported}], expected exactly [${expected}]\n")
endif()
if(NOT imported)
    string(APPEND problems "no import table found (is ${LIBRARY} a DLL?)\n")
endif()
string(TOLOWER "${SYSTEM_DLLS}" allowed)
foreach(dll IN LISTS imported)
    if(NOT dll IN_LIST allowed)
        string(APPEND problems "imports ${dll}, which is no Windows system DLL\n")
    endif()
endforeach()

if(problems)
    message(FATAL_ERROR "${LIBRARY}:\n${problems}")
endif()
message(STATUS "${LIBRARY}: exports [${exported}], imports [${imported}]")
