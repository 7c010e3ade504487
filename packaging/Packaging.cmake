# SPDX-License-Identifier: GPL-3.0-or-later
# What a package adds to the install (the metadata, the manual page, the
# examples and the Debian files) and the Debian package itself, made by
# scripts/package.sh with CPack.

include(GNUInstallDirs)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/${ZELK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(example english japanese-linux)
    install(FILES ${PROJECT_SOURCE_DIR}/examples/${example}/zelkmsg.ini
            DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/${example})
endforeach()

# Debian keeps manual pages and changelogs compressed, without a time stamp
# in the gzip header (-n) so that two builds give the same bytes.
function(zelk_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND gzip -9nc ${source} > ${output}
        DEPENDS ${source} VERBATIM)
endfunction()
set(ZELK_MAN_PAGE ${PROJECT_BINARY_DIR}/zelk.1.gz)
set(ZELK_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
zelk_gzip(${PROJECT_SOURCE_DIR}/docs/zelk.1 ${ZELK_MAN_PAGE})
zelk_gzip(${CMAKE_CURRENT_LIST_DIR}/changelog ${ZELK_CHANGELOG})
add_custom_target(zelk_compressed_docs ALL DEPENDS ${ZELK_MAN_PAGE} ${ZELK_CHANGELOG})
install(FILES ${ZELK_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${ZELK_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shut the machine down once it has gone idle")
set(CPACK_PACKAGE_DESCRIPTION "\
Zelk shows the processor usage in a tiny window. Once its exit reservation
is armed and the usage has stayed at or below a threshold for a set number
of seconds, it opens a countdown and then powers the machine off or
restarts it through the desktop's session manager or systemd-logind. The countdown can be cancelled, and a
test mode switches nothing off. The windows are in Japanese; message files
for English and for Linux wording come as examples.")
set(CPACK_PACKAGE_CONTACT "Zelk developers <zelk-developers@users.noreply.github.com>")
# The package installs under /usr whatever prefix the build was configured
# for; DESTDIR keeps the prefix the install rules see at /usr, so that the
# desktop entry names /usr/lib/zelk/zelk.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/zelk/zelk)
# The libraries come from the binary; the font is what the windows were laid
# out for, and no library pulls it in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-ipafont-gothic)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The bus interface of a running Zelk, for other programs.
install(FILES ${PROJECT_SOURCE_DIR}/platform/desktop/io.github.zelk.Zelk1.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/interfaces)
