# Shared build settings and helpers for every target of the tree.

add_compile_options(-Wall -Wextra)
include_directories(${PROJECT_SOURCE_DIR}/src)
add_compile_definitions(QT_USE_QSTRINGBUILDER)

if(TOLVANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# tolvane_add_test(tst_name SOURCES a.cpp ... LIBS lib ...)
# One small QtTest executable per class, registered with CTest; widget tests need no display.
function(tolvane_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT T_SOURCES)
        set(T_SOURCES ${name}.cpp)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    # Tests read committed data (the element table, the example configuration) from the tree.
    target_compile_definitions(${name} PRIVATE TOLVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    # A home of its own: the program's defaults (schedule folder, autosave) live under $HOME,
    # and a test must never write into the real one.
    set(home ${CMAKE_CURRENT_BINARY_DIR}/home/${name})
    file(MAKE_DIRECTORY ${home})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false;HOME=${home}"
        TIMEOUT 120)
endfunction()

# Adds a source folder only once it has its CMakeLists, so the tree configures while it grows.
macro(tolvane_add_subdirs)
    foreach(dir ${ARGN})
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            add_subdirectory(${dir})
        endif()
    endforeach()
endmacro()
