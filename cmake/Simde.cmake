# SIMDe (libsimde-dev) carries the stereo pair's vector code: header-only and
# the same files for every target. Its folder is linked into this build tree on
# its own, so that a cross compiler (MinGW searches only its own tree) sees
# SIMDe and none of the build machine's other headers.
find_path(ZORVANE_SIMDE_INCLUDE_DIR simde/x86/sse2.h HINTS /usr/include NO_CMAKE_FIND_ROOT_PATH
    DOC "The folder holding simde/ (libsimde-dev)")
if(NOT ZORVANE_SIMDE_INCLUDE_DIR)
    message(FATAL_ERROR "SIMDe not found (install libsimde-dev or set ZORVANE_SIMDE_INCLUDE_DIR)")
endif()
set(_simde_folder "${CMAKE_BINARY_DIR}/simde-include")
file(MAKE_DIRECTORY "${_simde_folder}")
file(CREATE_LINK "${ZORVANE_SIMDE_INCLUDE_DIR}/simde" "${_simde_folder}/simde" SYMBOLIC)
add_library(zorvane_simde INTERFACE)
target_include_directories(zorvane_simde SYSTEM INTERFACE "${_simde_folder}")
