# Release archives, written by `cmake --build <dir> --target package`:
#   Zorvane-<version>-linux-x86_64.tar.gz   from the Linux build (linux-aarch64 from the ARM64 one)
#   Zorvane-<version>-windows-x64.zip       from the Windows cross build
# each holding Zorvane.vst3 (the bundle), README.md and LICENSE in one folder.
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION .
        COMPONENT release EXCLUDE_FROM_ALL)

if(WIN32)
    set(_platform windows-x64)
    set(CPACK_GENERATOR ZIP)
else()
    set(_platform linux-${CMAKE_SYSTEM_PROCESSOR})
    set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_NAME Zorvane)
set(CPACK_PACKAGE_VENDOR Quenfield)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "Zorvane-${PROJECT_VERSION}-${_platform}")
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL release)
# One component, so the archive keeps the plain name.
set(CPACK_ARCHIVE_RELEASE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Users need no debug information in the module.
set(CPACK_STRIP_FILES ON)
include(CPack)
