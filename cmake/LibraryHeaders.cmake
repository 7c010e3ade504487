# SPDX-License-Identifier: GPL-3.0-or-later
# The layers point one way: ui -> exit, settings, addin -> core -> platform
# (addin also reads its message file through settings). The build holds
# every library to it: a library's one public include path is a folder of
# its own, include/<library>, holding nothing but a link to the library's
# source folder. "core/Options.h" is therefore found only by targets that
# link zelk_core, and an include against the direction does not compile.
# The platform's rooms are libraries of their own in the same way:
# "platform/kernel/ProcFile.h" is found only by targets that link
# zelk_platform_kernel.

# zelk_library_headers(<library>): gives <library>, whose sources are in the
# current folder, its headers as <folder>/<Name>.h and nothing else, where
# <folder> is the current folder's path in the source tree (core,
# platform/kernel).
function(zelk_library_headers library)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${PROJECT_BINARY_DIR}/include/${library})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${library} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()
