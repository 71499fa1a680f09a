# `make package`: a Debian package from the same install rules as `make install`. Its dependencies are
# read from the libraries the program links (dpkg-shlibdeps), so they name runtime packages only.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VENDOR "Vorn Labs")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Run coding agents in terminal sessions on your projects")
# Debian wants the long description in lines under 80 characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vorn runs command-line coding agents (claude, codex) as interactive
terminal sessions on your project folders and keeps them in view, with
a file tree and editor, the agents' instruction files and a git panel
beside them.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vorn Labs <vorn@vornlabs.dev>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Run by the program rather than linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS git)
include(CPack)
