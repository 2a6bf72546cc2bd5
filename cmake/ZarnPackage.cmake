# The Debian package: `cpack -G DEB` in the build tree gives zarn_<version>_<arch>.deb with the
# program, the generator scripts, the desktop entry, the icon and the file types. Included last,
# when every target of the tree is known.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zarn developers <zarn@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "workbench for lex and yacc sources")
set(CPACK_PACKAGE_DESCRIPTION
    "Zarn edits lex scanners and yacc grammars side by side, colours both
languages, and compiles either one with the lex and yacc generators of Free
Pascal into Pascal units, showing the tools' output and listings beside the
source.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links come from dpkg-shlibdeps; what it loads or starts at run time
# is named here: the window system plugin, the SVG icon engine, Graphviz's layout plugins (in
# libgvc6, loaded when a picture of the states is laid out), the generators and the compiler
# of the units they write.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, libgvc6, fp-utils, fp-compiler")
include(CPack)
