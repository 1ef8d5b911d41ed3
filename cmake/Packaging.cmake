# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh) makes
# corvanta_<version>_<arch>.deb from the install rules, installed under /usr. The shared
# libraries the programs link give most dependencies (dpkg-shlibdeps); the plug-ins Qt loads
# at run time are named here, since no library links them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvanta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Corvanta developers")
set(CPACK_PACKAGE_CONTACT "The Corvanta developers <developers@corvanta.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "course player: video and audio lessons, text pages and timed exams")
set(CPACK_PACKAGE_DESCRIPTION "Corvanta keeps a library of courses on this computer and plays them: video and audio
lessons in its own player (speed, volume, chapters, full screen), text pages with
pictures and timed multiple-choice exams. Missing parts of a lesson are streamed while it
plays, and whole media files download in the background inside a daily time window.
Course packages arrive as folders or as one NAME.corvanta file. The package also holds
the publishers' and developers' tools (tavrel-pack, tavrel-probe, corvanta-course,
corvanta-import, corvanta-devserver, corvanta-playback).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SQLite driver of the store, the sound output, the WebP and JPEG pictures of courses.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5sql5-sqlite, libqt5multimedia5-plugins, qt5-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, libgl1-mesa-dri, pulseaudio | pipewire-pulse")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)

include(CPack)
