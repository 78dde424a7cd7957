# SPDX-License-Identifier: GPL-3.0-or-later
# `make deb`: one Debian package (CPack) of everything the tree installs, with the files
# Debian's policy asks of a package: the copyright file and the changelog, compressed.
set(Q19_DEB_MAINTAINER "Q19 programmer suite developers <q19-devel@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

install(FILES ${PROJECT_SOURCE_DIR}/share/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/share/doc/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/share/doc/changelog)
add_custom_target(package_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME q19)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${Q19_DEB_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programmer software for the Q19 EPROM programmer card")
# The extended description, lines of at most 79 characters; CPack puts the summary first.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "kestrel, the full-screen programmer: read, blank-check, program and verify
2716 to 271001 EPROMs, the 8751 and the 8755A; load and save binary and Intel
HEX files; edit, fill, move and print the 128 KiB buffer. cardchk and
cardchk-ru, the card's self-test with its guided voltmeter check. gx_vga16,
gx_ega and gx_cga, the font converter between LaserJet soft fonts, an editable
text form and raw screen fonts.
.
Every program runs on the real card through the I/O ports (with the capability
CAP_SYS_RAWIO) or on the built-in emulated card.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# q19font opens FreeType and libpng when a font or a picture needs them, so the library
# dependencies CPack finds do not name them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfreetype6, libpng16-16")
# setcap, to give the programs the port capability.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS libcap2-bin)
set(CPACK_STRIP_FILES ON)
include(CPack)
