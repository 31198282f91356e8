# Installed as the programs around it are: the three programs in bin/, the
# shipped KD.DEF and the shell functions in share/kd/, the manuals in
# share/man/, the README in share/doc/kd/. kd finds the shipped KD.DEF
# from its own place, as ../share/kd/KD.DEF, so the tree may be installed
# under any prefix and moved.
include(GNUInstallDirs)

install(TARGETS kd kdj r RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/KD.DEF DESTINATION ${CMAKE_INSTALL_DATADIR}/kd)
install(FILES ${CMAKE_SOURCE_DIR}/shell/kd.bash ${CMAKE_SOURCE_DIR}/shell/kd.zsh
              ${CMAKE_SOURCE_DIR}/shell/kd.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kd/shell)
install(FILES ${CMAKE_SOURCE_DIR}/man/kd.1 ${CMAKE_SOURCE_DIR}/man/kdj.1 ${CMAKE_SOURCE_DIR}/man/r.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/man/kd.def.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package alone also gives every login shell (bash) the kd function
# and fish its vendor function, so that kd typed in a new shell starts the
# filer through r; an install under a prefix leaves /etc and the shells'
# folders alone.
set(KD_SHELL_DIR /usr/${CMAKE_INSTALL_DATADIR}/kd/shell)
configure_file(${CMAKE_SOURCE_DIR}/shell/profile.sh.in ${CMAKE_BINARY_DIR}/package/kd.sh @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/shell/vendor_function.fish.in ${CMAKE_BINARY_DIR}/package/kd.fish @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/kd.sh DESTINATION /etc/profile.d COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_BINARY_DIR}/package/kd.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_functions.d
        COMPONENT package EXCLUDE_FROM_ALL)
file(WRITE ${CMAKE_BINARY_DIR}/package/conffiles "/etc/profile.d/kd.sh\n")

# cpack -G DEB: a Debian package of the same files, under /usr, with the
# dependencies dpkg-shlibdeps finds in the programs as built.
set(CPACK_PACKAGE_NAME kd)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "kd is a keyboard-driven two-window file manager in the manner of a DOS filer: "
       "two directory windows under a title box, marks, copy, move, delete, external "
       "commands built from templates and key bindings from KD.DEF. kdj is the same "
       "filer with Japanese messages; r is the companion that runs commands and "
       "brings the filer back with the same windows.")
set(CPACK_PACKAGE_CONTACT "the kd developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package/conffiles)
set(CPACK_STRIP_FILES ON)
# One package of everything: the files of every install and the package's own.
set(CPACK_COMPONENTS_ALL Unspecified package)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
