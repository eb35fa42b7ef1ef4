# The Debian package (scripts/package.sh runs cpack on a Release build
# configured for /usr). The files are whatever data/install.cmake installs;
# this adds the package's own papers and its control fields.

# Debian wants these two in every package, the changelog compressed the way
# lintian checks (-9, no name or date inside).
find_program(NORVALE_GZIP gzip)
if(NORVALE_GZIP)
  set(changelog ${CMAKE_BINARY_DIR}/debian/changelog)
  add_custom_command(
    OUTPUT ${changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${changelog}
    COMMAND ${NORVALE_GZIP} -9nf ${changelog}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog
    VERBATIM)
  add_custom_target(norvale_package_changelog ALL DEPENDS ${changelog}.gz)
  install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/norvale)
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/norvale)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME norvale)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvale)
set(CPACK_PACKAGE_VENDOR Tarnwick)
set(CPACK_PACKAGE_CONTACT "Tarnwick <norvale@tarnwick.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "video converter for phones, tablets and players")
set(CPACK_PACKAGE_DESCRIPTION
    "Norvale converts video files so they play on the device they are meant for.
Pick the manufacturer and the model (phones, tablets, TVs, streaming boxes,
game consoles, web formats, audio only, legacy players) and Norvale converts
every queued file with ffmpeg, several at once, showing each file's progress.
Source files are never changed. Runs without a window too, for scripts.")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://norvale.github.io/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# The libraries come from dpkg-shlibdeps. Not linked, but run: ffmpeg for
# every conversion, a Qt platform plugin to open a window at all (libqt6gui6
# only recommends it); xdg-open for "Open folder", the Wayland plugin and Qt's
# own translations (the dialogs' standard buttons) are welcome, not needed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland, qt6-translations-l10n")

# Installed under DESTDIR with the configured prefix (/usr), so the data
# folder compiled into the program is where the files land, and the
# desktop-database refresh in install.cmake leaves the staging tree alone
# (dpkg triggers do it on the user's system).
set(CPACK_SET_DESTDIR ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/strip.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)

include(CPack)
