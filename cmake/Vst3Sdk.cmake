# The VST 3 SDK: Debian's juce-modules-source-data ships the base, pluginterfaces
# and public.sdk subset. Point VST3_SDK_ROOT at another copy to use that instead.
set(VST3_SDK_ROOT "/usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK"
    CACHE PATH "Root of the VST 3 SDK (folder holding base/, pluginterfaces/, public.sdk/)")

if(NOT EXISTS "${VST3_SDK_ROOT}/pluginterfaces/base/funknown.h")
    message(FATAL_ERROR "No VST 3 SDK at VST3_SDK_ROOT=${VST3_SDK_ROOT} "
                        "(install juce-modules-source-data or set VST3_SDK_ROOT)")
endif()

set(_sdk "${VST3_SDK_ROOT}")
set(ZORVANE_SDK_SOURCES
    ${_sdk}/base/source/baseiids.cpp
    ${_sdk}/base/source/fbuffer.cpp
    ${_sdk}/base/source/fdebug.cpp
    ${_sdk}/base/source/fobject.cpp
    ${_sdk}/base/source/fstreamer.cpp
    ${_sdk}/base/source/fstring.cpp
    ${_sdk}/base/source/updatehandler.cpp
    ${_sdk}/base/thread/source/flock.cpp
    ${_sdk}/pluginterfaces/base/conststringtable.cpp
    ${_sdk}/pluginterfaces/base/coreiids.cpp
    ${_sdk}/pluginterfaces/base/funknown.cpp
    ${_sdk}/pluginterfaces/base/ustring.cpp
    ${_sdk}/public.sdk/source/common/memorystream.cpp
    ${_sdk}/public.sdk/source/common/pluginview.cpp
    ${_sdk}/public.sdk/source/vst/vstbus.cpp
    ${_sdk}/public.sdk/source/vst/vstcomponent.cpp
    ${_sdk}/public.sdk/source/vst/vstcomponentbase.cpp
    ${_sdk}/public.sdk/source/vst/vsteditcontroller.cpp
    ${_sdk}/public.sdk/source/vst/vstinitiids.cpp
    ${_sdk}/public.sdk/source/vst/vstparameters.cpp
    ${_sdk}/public.sdk/source/vst/vstpresetfile.cpp
    ${_sdk}/public.sdk/source/vst/hosting/hostclasses.cpp
    ${_sdk}/public.sdk/source/vst/hosting/pluginterfacesupport.cpp)

# The subset lacks AudioEffect and CPluginFactory; a full SDK has them.
set(_extras_dir "${CMAKE_CURRENT_SOURCE_DIR}/sdk-extras")
if(EXISTS "${_sdk}/public.sdk/source/vst/vstaudioeffect.cpp")
    list(APPEND ZORVANE_SDK_SOURCES ${_sdk}/public.sdk/source/vst/vstaudioeffect.cpp)
    set(ZORVANE_SDK_HAS_AUDIOEFFECT ON)
else()
    list(APPEND ZORVANE_SDK_SOURCES ${_extras_dir}/public.sdk/source/vst/vstaudioeffect.cpp)
    set(ZORVANE_SDK_HAS_AUDIOEFFECT OFF)
endif()
if(EXISTS "${_sdk}/public.sdk/source/main/pluginfactory.cpp")
    list(APPEND ZORVANE_SDK_SOURCES ${_sdk}/public.sdk/source/main/pluginfactory.cpp)
else()
    list(APPEND ZORVANE_SDK_SOURCES ${_extras_dir}/public.sdk/source/main/pluginfactory.cpp)
endif()

add_library(zorvane_vst3sdk STATIC ${ZORVANE_SDK_SOURCES})
# Our extras sit after the SDK so that a full SDK's own headers win.
target_include_directories(zorvane_vst3sdk SYSTEM PUBLIC "${_sdk}" "${_extras_dir}")
target_compile_definitions(zorvane_vst3sdk PUBLIC RELEASE=1)
# Third-party code: its warnings are not ours to fix.
target_compile_options(zorvane_vst3sdk PRIVATE -w)
find_package(Threads REQUIRED)
target_link_libraries(zorvane_vst3sdk PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
