# Debian's JUCE 7.0.5 compiled once, as two static libraries:
#
#   zantu_juce_audio  core, events, data structures, cryptography, audio basics,
#                     devices, formats and dsp: everything the engine and the
#                     effects may use. No graphics, no windows.
#   zantu_juce_gui    graphics, gui basics and extra, audio processors (plug-in
#                     hosting needs the GUI modules), audio utils and OpenGL.
#
# Every target of ours links one of them and gets JUCE's headers and the
# project-wide JUCE configuration from it. Debian removes the codecs JUCE
# bundles, so the system zlib, FLAC, Ogg Vorbis, PNG and JPEG are linked.

find_package(JUCE 7.0.5 EXACT CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(ZANTU_JUCE_MODULES_DIR "/usr/share/juce/modules" CACHE PATH "JUCE module folder")

pkg_check_modules(ZANTU_AUDIO_DEPS REQUIRED IMPORTED_TARGET alsa jack zlib flac vorbis vorbisenc vorbisfile ogg)
pkg_check_modules(ZANTU_GUI_DEPS REQUIRED IMPORTED_TARGET freetype2 fontconfig x11 xinerama xext xrandr xcursor libpng libjpeg gl)

set(ZANTU_JUCE_CONFIG
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_DARK_SPLASH_SCREEN=1
    JUCE_REPORT_APP_USAGE=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=0
    JUCE_PLUGINHOST_AU=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    $<$<CONFIG:Debug>:DEBUG=1>
    $<$<CONFIG:Debug>:_DEBUG=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)

set(ZANTU_JUCE_AUDIO_MODULES juce_core juce_events juce_data_structures juce_cryptography
    juce_audio_basics juce_audio_devices juce_audio_formats juce_dsp)
set(ZANTU_JUCE_GUI_MODULES juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_processors juce_audio_utils juce_opengl)

function(zantu_juce_library name)
    cmake_parse_arguments(ARG "" "" "MODULES;AVAILABLE;EXTRA_SOURCES;LINK" ${ARGN})
    set(sources)
    foreach(module IN LISTS ARG_MODULES)
        list(APPEND sources ${ZANTU_JUCE_MODULES_DIR}/${module}/${module}.cpp)
    endforeach()
    add_library(${name} STATIC ${sources} ${ARG_EXTRA_SOURCES})
    set(available)
    foreach(module IN LISTS ARG_AVAILABLE)
        list(APPEND available JUCE_MODULE_AVAILABLE_${module}=1)
    endforeach()
    target_compile_definitions(${name} PUBLIC ${ZANTU_JUCE_CONFIG} ${available})
    # JUCE's headers are system headers for our code: their warnings are not ours.
    target_include_directories(${name} SYSTEM PUBLIC ${ZANTU_JUCE_MODULES_DIR})
    target_compile_options(${name} PRIVATE -w)
    target_link_libraries(${name} PUBLIC ${ARG_LINK} Threads::Threads ${CMAKE_DL_LIBS} rt)
endfunction()

zantu_juce_library(zantu_juce_audio
    MODULES ${ZANTU_JUCE_AUDIO_MODULES}
    AVAILABLE ${ZANTU_JUCE_AUDIO_MODULES}
    LINK PkgConfig::ZANTU_AUDIO_DEPS)

zantu_juce_library(zantu_juce_gui
    MODULES ${ZANTU_JUCE_GUI_MODULES}
    AVAILABLE ${ZANTU_JUCE_AUDIO_MODULES} ${ZANTU_JUCE_GUI_MODULES}
    EXTRA_SOURCES
        ${ZANTU_JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors_ara.cpp
    LINK zantu_juce_audio PkgConfig::ZANTU_GUI_DEPS)

# VST3 hosting needs the VST3 SDK that ships inside the module folder. The
# framework's LV2 host is compiled out (with the copy of lilv, serd, sord and
# sratom it bundles): LV2 plug-ins are hosted by zantu_plugins on Debian's
# lilv and suil.
set(ZANTU_PLUGIN_SDK ${ZANTU_JUCE_MODULES_DIR}/juce_audio_processors/format_types)
target_include_directories(zantu_juce_gui SYSTEM PUBLIC
    ${ZANTU_PLUGIN_SDK}/VST3_SDK)

# GUI translation units see every module as available; the audio library's
# definitions must not override that, so the gui library lists both sets.

# zantu_use_pch(target): the target compiles with the JUCE headers precompiled.
# A precompiled header is about 200 MB and a long compile; made per target, fifty
# of them would fill the disk of a build folder. Targets that compile alike share
# one: the choice waits for the end of the configuration, when every target's
# links are known (the JUCE library a target sees sets the module definitions,
# and executables are position-independent executables, libraries plain PIC).
function(zantu_use_pch target)
    if(ZANTU_USE_PCH)
        set_property(GLOBAL APPEND PROPERTY ZANTU_PCH_USERS ${target})
    endif()
endfunction()

# zantu_sees_juce_gui(target out): whether target links zantu_juce_gui, directly
# or through its libraries.
function(zantu_sees_juce_gui target out)
    set(queue ${target})
    set(seen)
    set(${out} FALSE PARENT_SCOPE)
    while(queue)
        list(POP_FRONT queue t)
        if(t IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${t})
        if(t STREQUAL "zantu_juce_gui")
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        get_target_property(imported ${t} IMPORTED)
        set(libs)
        if(NOT imported)
            get_target_property(direct ${t} LINK_LIBRARIES)
            if(direct)
                list(APPEND libs ${direct})
            endif()
        endif()
        get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND libs ${interface})
        endif()
        foreach(lib IN LISTS libs)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
            if(TARGET ${lib})
                get_target_property(aliased ${lib} ALIASED_TARGET)
                if(aliased)
                    set(lib ${aliased})
                endif()
                list(APPEND queue ${lib})
            endif()
        endforeach()
    endwhile()
endfunction()

function(zantu_pch_owner name kind juce)
    if(TARGET ${name})
        return()
    endif()
    set(source ${CMAKE_BINARY_DIR}/zantu_pch_owner.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "int main() { return 0; }\n")
    endif()
    if(kind STREQUAL "exe")
        add_executable(${name} EXCLUDE_FROM_ALL ${source})
    else()
        add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
    endif()
    target_link_libraries(${name} PRIVATE ${juce})
    target_precompile_headers(${name} PRIVATE
        <juce_core/juce_core.h>
        <juce_events/juce_events.h>
        <juce_audio_basics/juce_audio_basics.h>
        <juce_dsp/juce_dsp.h>)
endfunction()

function(zantu_apply_pch)
    get_property(users GLOBAL PROPERTY ZANTU_PCH_USERS)
    foreach(target IN LISTS users)
        zantu_sees_juce_gui(${target} gui)
        set(juce zantu_juce_audio)
        if(gui)
            set(juce zantu_juce_gui)
        endif()
        get_target_property(type ${target} TYPE)
        set(kind lib)
        if(type STREQUAL "EXECUTABLE")
            set(kind exe)
        endif()
        # A target that compiles with flags of its own (the fuzzers' instrumented libraries)
        # precompiles its own copy: clang refuses a header precompiled with other flags.
        get_target_property(own ${target} ZANTU_OWN_PCH)
        if(own)
            target_precompile_headers(${target} PRIVATE
                <juce_core/juce_core.h>
                <juce_events/juce_events.h>
                <juce_audio_basics/juce_audio_basics.h>
                <juce_dsp/juce_dsp.h>)
            continue()
        endif()
        set(owner zantu_pch_${juce}_${kind})
        zantu_pch_owner(${owner} ${kind} ${juce})
        target_precompile_headers(${target} REUSE_FROM ${owner})
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zantu_apply_pch)

# The program's JACK client is "ZantuMix" (the framework would take the
# application's name, which differs between the program and its tools).
set_source_files_properties(${ZANTU_JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp
    TARGET_DIRECTORY zantu_juce_audio
    PROPERTIES COMPILE_DEFINITIONS "JUCE_JACK_CLIENT_NAME=\"ZantuMix\"")
