# `make package`: a Debian package of what `make install` installs, under /usr. CPack only packs: the
# programs come from the normal build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tesselbackup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorlan Software")
set(CPACK_PACKAGE_CONTACT "Tessel Backup developers <tesselbackup@quorlansoftware.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop backup program for folders, files and patterns")
# Lines of the extended description, as Debian wants them: under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tessel Backup keeps a list of named backup groups. Each group holds items"
  "that copy a folder, a wildcard pattern or a single file to a destination"
  "(a plain copy or a copy of newer files only, with or without subfolders,"
  "optionally moving files deleted from the source into the trash, or into a"
  "new time-stamped folder on every run), or that start a program."
  ""
  "Runs start from the window or unattended from the command line, a systemd"
  "user timer or cron, and every run is logged.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorlansoftware.org/tesselbackup/")
# The libraries come from the linked program (dpkg-shlibdeps); the rest is what it starts by name, and
# Qt's Wayland platform, so that a Wayland session shows the windows natively rather than through X.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
