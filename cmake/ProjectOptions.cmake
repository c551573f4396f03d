# Compiler settings shared by every target of our own code.
#
# zantu_target_defaults(target) turns warnings on (as errors) and applies the
# sanitizer choice. JUCE's own sources are built in JuceLibraries.cmake with
# their warnings left alone.

if(ZANTU_SANITIZE STREQUAL "address")
    set(ZANTU_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(ZANTU_SANITIZE STREQUAL "thread")
    set(ZANTU_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT ZANTU_SANITIZE STREQUAL "")
    message(FATAL_ERROR "ZANTU_SANITIZE must be empty, 'address' or 'thread'")
endif()

if(ZANTU_SANITIZER_FLAGS)
    add_compile_options(${ZANTU_SANITIZER_FLAGS})
    add_link_options(${ZANTU_SANITIZER_FLAGS})
endif()

# The engine's non-finite checks need IEEE semantics: never build with fast-math.
add_compile_options(-fno-fast-math)

function(zantu_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
endfunction()

# zantu_add_library(name folder SOURCES ... [LINK ...])
# One static library per folder; its headers are included as "folder/Header.h".
function(zantu_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    zantu_target_defaults(${name})
    zantu_use_pch(${name})
endfunction()

# zantu_add_test(name SOURCES ... LINK ... [GUI])
# One GoogleTest binary per library; GUI binaries get the X11-safe main.
function(zantu_add_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LINK" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE zantu_test_gui_main)
    else()
        target_link_libraries(${name} PRIVATE zantu_test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LINK})
    zantu_target_defaults(${name})
    zantu_use_pch(${name})
    # GUI tests carry the label "gui": windows of test processes side by side on
    # one X display would take the keyboard focus from each other, so scripts/test
    # runs them in groups, each group on a display of its own.
    set(labels "")
    if(ARG_GUI)
        set(labels LABELS gui)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        NO_PRETTY_VALUES
        PROPERTIES ENVIRONMENT "ZANTU_TEST_BINARY=${name}" ${labels})
endfunction()
