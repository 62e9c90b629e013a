# Where the product goes, and the packages built from it.
#
# cmake --install <dir>: the bundle Zorvane.vst3, zorvane-render and the
# documentation (docs/MANUAL.md, LICENSE).
#   Linux, per user (the default prefix becomes ~/.local): ~/.vst3/Zorvane.vst3,
#     ~/.local/bin/zorvane-render, ~/.local/share/doc/zorvane/.
#   Linux, any prefix outside the home folder (-DCMAKE_INSTALL_PREFIX=/usr):
#     <prefix>/lib/vst3/Zorvane.vst3, <prefix>/bin, <prefix>/share/doc/zorvane.
#   Windows: the prefix is the drive (default C:/): the bundle into
#     Program Files/Common Files/VST3 (what %CommonProgramFiles% is on 64-bit
#     Windows), the tool and the documents into Program Files/Quenfield/Zorvane.
#     From Linux, --prefix <a Wine prefix>/drive_c installs into that prefix.
#   -DZORVANE_VST3_INSTALL_DIR=<dir> puts the bundle elsewhere (a relative path
#   is taken below the prefix). The locations are decided when configuring.
#
# Packages, each from its own install component (the install locations above
# depend on the prefix, a package's do not):
#   release    Zorvane-<version>-linux-x86_64.tar.gz / -windows-x64.zip: the
#              bundle, README.md, MANUAL.md and LICENSE in one folder (`cpack` / target package)
#   deb        zorvane_<version>_<arch>.deb (`cpack -G DEB` in the Linux build)
#   installer  Zorvane-<version>-windows-x64-setup.exe, made with NSIS (`cpack`
#              in the Windows build makes it beside the zip)
# cmake/CPackProjectConfig.cmake.in picks the component and file name per generator.

get_filename_component(_bundle_name "${ZORVANE_BUNDLE_DIR}" NAME)
file(RELATIVE_PATH _bundle_binary_subdir "${ZORVANE_BUNDLE_DIR}" "${ZORVANE_MODULE_PATH}")
get_filename_component(_bundle_binary_subdir "${_bundle_binary_subdir}" DIRECTORY)
set(_manual "${PROJECT_SOURCE_DIR}/docs/MANUAL.md")
set(_license "${PROJECT_SOURCE_DIR}/LICENSE")

include(${CMAKE_CURRENT_LIST_DIR}/Vst3InstallDir.cmake)
if(WIN32)
    if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
        set(CMAKE_INSTALL_PREFIX "C:/" CACHE PATH "Install prefix" FORCE)
    endif()
    zorvane_vst3_install_dir(_auto_vst3_dir WINDOWS)
    set(ZORVANE_INSTALL_BIN_DIR "Program Files/Quenfield/Zorvane")
    set(ZORVANE_INSTALL_DOC_DIR "${ZORVANE_INSTALL_BIN_DIR}")
else()
    # A user installs without root: everything below the home folder.
    if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND NOT "$ENV{HOME}" STREQUAL "")
        set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Install prefix" FORCE)
    endif()
    zorvane_vst3_install_dir(_auto_vst3_dir PREFIX "${CMAKE_INSTALL_PREFIX}" HOME "$ENV{HOME}")
    include(GNUInstallDirs)
    set(ZORVANE_INSTALL_BIN_DIR "${CMAKE_INSTALL_BINDIR}")
    set(ZORVANE_INSTALL_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/zorvane")
endif()
# STRING, not PATH: CMake would turn a relative PATH given on the command line
# into an absolute one below the current folder. Empty: the location above.
set(ZORVANE_VST3_INSTALL_DIR "" CACHE STRING
    "Where cmake --install puts Zorvane.vst3 (empty: by platform and prefix; relative: below the prefix)")
# ZORVANE_INSTALL_{VST3,BIN,DOC}_DIR: where cmake --install puts the bundle's
# folder, the tool and the documents (relative: below the prefix).
set(ZORVANE_INSTALL_VST3_DIR "${ZORVANE_VST3_INSTALL_DIR}")
if(ZORVANE_INSTALL_VST3_DIR STREQUAL "")
    set(ZORVANE_INSTALL_VST3_DIR "${_auto_vst3_dir}")
endif()

# zorvane_install(VST3 <dir> [BIN <dir>] [DOC <dir> DOCS <files...>] [COMPONENT <name>])
# The bundle into <VST3>/Zorvane.vst3, the render tool into BIN, DOCS into DOC.
# A named component is left out of cmake --install: only CPack installs it.
function(zorvane_install)
    cmake_parse_arguments(ARG "" "VST3;BIN;DOC;COMPONENT" "DOCS" ${ARGN})
    set(_component "")
    if(ARG_COMPONENT)
        set(_component COMPONENT ${ARG_COMPONENT} EXCLUDE_FROM_ALL)
    endif()
    set(_bundle "${ARG_VST3}/${_bundle_name}")
    install(TARGETS zorvane_vst3 LIBRARY DESTINATION "${_bundle}/${_bundle_binary_subdir}" ${_component})
    install(FILES "${ZORVANE_MODULEINFO_PATH}" DESTINATION "${_bundle}/Contents/Resources" ${_component})
    if(DEFINED ARG_BIN)
        install(TARGETS zorvane-render RUNTIME DESTINATION "${ARG_BIN}" ${_component})
    endif()
    if(ARG_DOCS)
        install(FILES ${ARG_DOCS} DESTINATION "${ARG_DOC}" ${_component})
    endif()
endfunction()

zorvane_install(VST3 "${ZORVANE_INSTALL_VST3_DIR}" BIN "${ZORVANE_INSTALL_BIN_DIR}" DOC "${ZORVANE_INSTALL_DOC_DIR}"
    DOCS "${_manual}" "${_license}")
if(ZORVANE_RENDER_MAN_PAGE)
    install(FILES "${ZORVANE_RENDER_MAN_PAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()

# The archives: the bundle at the top, ready to be copied into a VST 3 folder.
zorvane_install(VST3 . DOC . DOCS "${PROJECT_SOURCE_DIR}/README.md" "${_manual}" "${_license}" COMPONENT release)

if(WIN32)
    set(_platform windows-x64)
    set(CPACK_GENERATOR ZIP NSIS)
    # The installer's staging tree: vst3/ goes into the system's VST 3 folder,
    # program/ into the program folder with the uninstaller (cmake/NSIS.template.in).
    zorvane_install(VST3 vst3 BIN program DOC program DOCS "${_manual}" COMPONENT installer)
    install(FILES "${_license}" DESTINATION program RENAME LICENSE.txt COMPONENT installer EXCLUDE_FROM_ALL)
else()
    set(_platform linux-${CMAKE_SYSTEM_PROCESSOR})
    set(CPACK_GENERATOR TGZ)
    # The Debian package: paths below /usr. Debian's own copyright file stands
    # for LICENSE (the GPL's text is in /usr/share/common-licenses).
    set(_changelog "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/packaging")
    # gzip -n: no name or time stamp in the header, so the package is reproducible.
    execute_process(COMMAND gzip -9nc "${PROJECT_SOURCE_DIR}/cmake/debian/changelog"
                    OUTPUT_FILE "${_changelog}" RESULT_VARIABLE _gzip_status)
    if(NOT _gzip_status EQUAL 0)
        message(FATAL_ERROR "gzip could not compress cmake/debian/changelog")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/debian/changelog")
    zorvane_install(VST3 lib/vst3 BIN bin DOC share/doc/zorvane
        DOCS "${_manual}" "${PROJECT_SOURCE_DIR}/cmake/debian/copyright" "${_changelog}" COMPONENT deb)
    # Made on the build machine (tools/manual): cross builds have none.
    if(ZORVANE_RENDER_MAN_PAGE)
        install(FILES "${ZORVANE_RENDER_MAN_PAGE}" DESTINATION share/man/man1 COMPONENT deb EXCLUDE_FROM_ALL)
    endif()
endif()

set(CPACK_PACKAGE_NAME Zorvane)
set(CPACK_PACKAGE_VENDOR Quenfield)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quenfield <zorvane@quenfield.invalid>" CACHE STRING
    "Maintainer of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "monophonic acid bass synthesizer (VST 3 instrument)")
set(CPACK_PACKAGE_DESCRIPTION
    "Zorvane is a VST 3 instrument: one oscillator with a sub-oscillator, a resonant
24 dB per octave ladder filter with its envelope, accent, glide and slide,
followed by bitcrusher, distortion, stereo delay, reverb, phaser, flanger,
compressor, a rhythmic gate and a spatializer. It has 24 factory presets, user
preset files and its own editor.
.
The package holds the plug-in for any VST 3 host (/usr/lib/vst3/Zorvane.vst3),
the command-line renderer zorvane-render, which plays MIDI files through the
plug-in into WAV files, and the user manual.")
set(CPACK_PACKAGE_FILE_NAME "Zorvane-${PROJECT_VERSION}-${_platform}")
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL release)
# One component, so the archive keeps the plain name.
set(CPACK_ARCHIVE_RELEASE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Users need no debug information in the module.
set(CPACK_STRIP_FILES ON)

# Debian package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_DEB_PACKAGE_NAME zorvane)
set(CPACK_DEBIAN_DEB_FILE_NAME DEB-DEFAULT)
# CPack puts the synopsis (the summary) in front.
set(CPACK_DEBIAN_DEB_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the binaries themselves (dpkg-shlibdeps), never by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Windows installer (cmake/NSIS.template.in is the whole script).
set(CPACK_NSIS_COMPONENT_INSTALL ON)
# The uninstall entry's key below ...\CurrentVersion\Uninstall.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Zorvane)
list(PREPEND CMAKE_MODULE_PATH "${PROJECT_SOURCE_DIR}/cmake")

set(ZORVANE_PLATFORM_NAME ${_platform})
configure_file("${PROJECT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake.in"
               "${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake")
include(CPack)
