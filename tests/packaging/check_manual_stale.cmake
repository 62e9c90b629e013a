# The manual check must catch a hand edit inside a generated section, and say
# how to regenerate:
#   cmake -DTOOL=<zorvane-manual> -DMANUAL=<docs/MANUAL.md> -DWORK=<dir> -P check_manual_stale.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var TOOL MANUAL WORK)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_manual_stale.cmake needs -D${var}=...")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(READ "${MANUAL}" text)
# One parameter's default, as someone might "fix" it by hand.
string(REPLACE "| 450 Hz |" "| 500 Hz |" stale "${text}")
if(stale STREQUAL text)
    message(FATAL_ERROR "the manual has no Cutoff default of 450 Hz to alter")
endif()
file(WRITE "${WORK}/MANUAL.md" "${stale}")
execute_process(COMMAND "${TOOL}" "${WORK}/MANUAL.md" --check RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err MATCHES "is stale.*cmake --build build --target manual")
    message(FATAL_ERROR "a stale manual passed the check or said nothing useful (${status}): ${err}")
endif()
# Regenerating repairs it to exactly the committed manual.
execute_process(COMMAND "${TOOL}" "${WORK}/MANUAL.md" RESULT_VARIABLE status)
file(READ "${WORK}/MANUAL.md" repaired)
if(NOT status EQUAL 0 OR NOT repaired STREQUAL text)
    message(FATAL_ERROR "regenerating the altered manual did not give the committed one back")
endif()
