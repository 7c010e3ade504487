# SPDX-License-Identifier: GPL-3.0-or-later
# Qt's strict string and deprecation defines, for every target this project
# builds: no silent conversion between 8-bit strings and QString (each one has
# to say its encoding), QStringBuilder for concatenation, none of the API
# that Qt deprecated up to the oldest Qt the program supports (6.4), no
# keywords that other libraries' headers may use as names (Q_SIGNALS,
# Q_SLOTS and Q_EMIT instead), no connection that narrows a value on its way,
# and no Q_FOREACH, which copies its container.
#
# Qt 6.4 reads QT_DISABLE_DEPRECATED_BEFORE; later versions read
# QT_DISABLE_DEPRECATED_UP_TO, which has the same meaning.
set(ZELK_STRICT_QT_DEFINITIONS
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH
    QT_DISABLE_DEPRECATED_UP_TO=0x060400
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
)

# zelk_use_strict_qt(<directory>): applies the defines to every library and
# executable defined in <directory> and below. Called once at the end of the
# top-level CMakeLists.txt, so that a new target gets them without asking.
function(zelk_use_strict_qt directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_compile_definitions(${target} PRIVATE ${ZELK_STRICT_QT_DEFINITIONS})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        zelk_use_strict_qt(${subdirectory})
    endforeach()
endfunction()
