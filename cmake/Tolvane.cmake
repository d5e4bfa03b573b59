# Shared build settings and helpers for every target of the tree.

# The warnings and Qt switches every target of ours compiles with (the programs, their
# libraries, the tests and their helpers, the benchmarks, the fuzz targets), linked PRIVATE by
# each target so that nothing reaches a consumer through a library's interface. With
# QT_NO_CAST_FROM_ASCII every char string says how it becomes text (Latin-1, UTF-8 or a
# literal), so no byte string turns into text by a guess.
add_library(tolvane_build_flags INTERFACE)
target_compile_options(tolvane_build_flags INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(tolvane_build_flags INTERFACE QT_USE_QSTRINGBUILDER QT_NO_CAST_FROM_ASCII)

# The sanitizers are a mode of the whole build, like the build type: every object, ours and
# the test programs', must be instrumented alike or the checks miss what crosses between them.
if(TOLVANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# tolvane_library(name sources...): one static library of src/, whose headers are included
# from the src/ root ("core/units.h").
function(tolvane_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE tolvane_build_flags)
endfunction()

# tolvane_executable(name sources...): a program of the tree (the programs, tools, fuzz targets).
function(tolvane_executable name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE tolvane_build_flags)
endfunction()

# tolvane_add_test(tst_name [SOURCES extra.cpp extra.h ...] LIBS lib ...)
# Every test is listed this way, one call per test: tst_name.cpp is its main source, SOURCES
# names only the files it needs beside it. One small QtTest executable per class, registered
# with CTest; widget tests need no display. A missing source is a configure error.
function(tolvane_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    if(T_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tolvane_add_test(${name}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
    endif()
    add_executable(${name} ${name}.cpp ${T_SOURCES})
    target_link_libraries(${name} PRIVATE tolvane_build_flags Qt6::Test ${T_LIBS})
    # Tests read committed data (the element table, the example configuration) from the tree.
    target_compile_definitions(${name} PRIVATE TOLVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    add_test(NAME ${name} COMMAND ${name})
    # A home of its own: the program's defaults (schedule folder, autosave) live under $HOME,
    # and a test must never write into the real one.
    set(home ${CMAKE_CURRENT_BINARY_DIR}/home/${name})
    file(MAKE_DIRECTORY ${home})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false;HOME=${home}"
        TIMEOUT 120)
endfunction()
