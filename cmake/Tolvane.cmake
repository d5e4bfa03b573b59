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

# Where the installed window module goes, below the installation prefix.
include(GNUInstallDirs)
set(TOLVANE_MODULE_DIR lib/tolvane)

# Our code exports nothing from a program or from the window module: every symbol is hidden
# unless its source marks it (the module's entry point), so that the program's copy of a
# library and the module's never bind to each other.
set(tolvane_hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# tolvane_library(name sources...): one static library of src/, whose headers are included
# from the src/ root ("core/units.h"). Position-independent: the window module links them too.
function(tolvane_library name)
    add_library(${name} STATIC ${ARGN})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON ${tolvane_hidden})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE tolvane_build_flags)
endfunction()

# tolvane_executable(name sources...): a program of the tree (the programs, tools, fuzz targets).
function(tolvane_executable name)
    add_executable(${name} ${ARGN})
    set_target_properties(${name} PROPERTIES ${tolvane_hidden})
    target_link_libraries(${name} PRIVATE tolvane_build_flags)
endfunction()

# tolvane_window_module(name sources...): a module that the program loads with dlopen and that
# carries its own copy of our static libraries. It exports only the entry point its sources
# mark (see src/app/windowmodule.h) and binds every other symbol to its own copy (-Bsymbolic,
# and no symbol of a static library exported), so that the program's copy and the module's
# never mix. It is built beside the program, where the program looks first.
function(tolvane_window_module name)
    add_library(${name} MODULE ${ARGN})
    target_link_libraries(${name} PRIVATE tolvane_build_flags)
    set_target_properties(${name} PROPERTIES PREFIX "" ${tolvane_hidden})
    set(exports ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
    file(WRITE ${exports} "{ global: tolvane_window_main; local: *; };\n")
    target_link_options(${name} PRIVATE
        -Wl,--version-script=${exports} -Wl,-Bsymbolic -Wl,--no-undefined)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${exports})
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
