# SPDX-License-Identifier: GPL-3.0-or-later
# How the tests' own programs are built. The program and its libraries, which
# the tests run, keep the build type's flags; the test sources, which only
# drive them, are compiled with ZELK_TEST_COMPILE_OPTIONS (the "tests" preset:
# -Og -g0, half the time of -O2 -g), linked with ZELK_TEST_LINK_OPTIONS (the
# "tests" preset: lld, which links in a fraction of ld's time) and compiled
# with one of three precompiled headers, so that GoogleTest and Qt are parsed
# once per build instead of once per test source:
#   zelk_test_pch_gtest   every test that links GoogleTest;
#   zelk_test_pch_widgets every other test that links Qt Widgets;
#   zelk_test_pch_core    the rest.
# A header in a precompiled header is only used when the macros it reads are
# defined alike where it is made and where it is used; CMake adds
# -Winvalid-pch, so with warnings as errors a mismatch stops the build
# instead of going unnoticed. QtTest stays out of all three, since its headers read
# each folder's own QT_TESTCASE_BUILDDIR and which Qt modules a test links.

set(ZELK_TEST_COMPILE_OPTIONS "" CACHE STRING
    "Compile options for the tests' own sources (a list), after the build type's")
option(ZELK_TEST_PCH "Compile the tests with precompiled Qt and GoogleTest headers" ON)
set(ZELK_TEST_LINK_OPTIONS "" CACHE STRING
    "Link options for the test programs (a list); the program keeps the default linker")

set(ZELK_TEST_PCH_QT_HEADERS
    <QByteArray>
    <QCoreApplication>
    <QDBusConnection>
    <QDBusMessage>
    <QDir>
    <QElapsedTimer>
    <QFile>
    <QObject>
    <QString>
    <QStringList>
    <QTemporaryDir>
    <QTimer>
    <functional>
    <memory>
    <optional>
    <string>
    <vector>
)

# zelk_add_test_pch(<name> <library> <headers...>): a precompiled header for
# the tests that link <library> to reuse; built only when a test needs it. It
# is made with the definitions of <library> and Qt Core alone, since a macro
# defined where it is made must be defined where it is used; QtDBus's headers
# come without QT_DBUS_LIB, which they do not read.
function(zelk_add_test_pch name library)
    # CMake finds the header for the tests that reuse it only when the target
    # compiles a source of its own.
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header's own unit.\n")
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name} PRIVATE ${library} Qt6::Core)
    target_include_directories(${name} SYSTEM PRIVATE
        $<TARGET_PROPERTY:Qt6::DBus,INTERFACE_INCLUDE_DIRECTORIES>)
    target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

# zelk_test_links(<target> <result>): every target <target> links, directly
# or through others.
function(zelk_test_links target result)
    set(seen)
    set(pending ${target})
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            list(APPEND pending ${aliased})
        endif()
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(links ${current} ${property})
            if(links)
                list(APPEND pending ${links})
            endif()
        endforeach()
    endwhile()
    set(${result} ${seen} PARENT_SCOPE)
endfunction()

# zelk_use_test_pch(<target>): the precompiled header that fits what
# <target> links, if one does.
function(zelk_use_test_pch target)
    zelk_test_links(${target} links)
    if("GTest::gtest" IN_LIST links OR "GTest::GTest" IN_LIST links)
        target_precompile_headers(${target} REUSE_FROM zelk_test_pch_gtest)
    elseif("Qt6::Widgets" IN_LIST links)
        target_precompile_headers(${target} REUSE_FROM zelk_test_pch_widgets)
    elseif("Qt6::Core" IN_LIST links)
        target_precompile_headers(${target} REUSE_FROM zelk_test_pch_core)
    else()
        return()
    endif()
    # Loading a precompiled header takes longer than compiling moc's output
    # of a test that has no QObject of its own, which is empty.
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# zelk_use_test_build(<directory>): applies the above to every test program
# and test library defined in <directory> and below. Called once at the end of
# tests/CMakeLists.txt, so that a new test gets it without asking. Object
# libraries (the layer probes) keep the flags of the library they stand for.
function(zelk_use_test_build directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(target MATCHES "^zelk_test_pch_")
            target_compile_options(${target} PRIVATE ${ZELK_TEST_COMPILE_OPTIONS})
        elseif(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$")
            target_compile_options(${target} PRIVATE ${ZELK_TEST_COMPILE_OPTIONS})
            if(type STREQUAL "EXECUTABLE")
                target_link_options(${target} PRIVATE ${ZELK_TEST_LINK_OPTIONS})
            endif()
            if(ZELK_TEST_PCH)
                zelk_use_test_pch(${target})
            endif()
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        zelk_use_test_build(${subdirectory})
    endforeach()
endfunction()
