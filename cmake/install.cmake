# Installed as the programs around it are: the three programs in bin/, the
# shipped KD.DEF and the shell functions in share/kd/, the manuals in
# share/man/, the README in share/doc/kd/. kd finds the shipped KD.DEF
# from its own place, as ../share/kd/KD.DEF, so the tree may be installed
# under any prefix and moved.
include(GNUInstallDirs)

install(TARGETS kd kdj RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/r DESTINATION ${CMAKE_INSTALL_BINDIR})
# r is kd under another name: an install that strips kd (--strip, the
# package) strips r the same, so that it stays the very file kd is.
if(CMAKE_STRIP)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/r\")
endif()")
endif()
install(FILES ${CMAKE_SOURCE_DIR}/KD.DEF DESTINATION ${CMAKE_INSTALL_DATADIR}/kd)
install(FILES ${CMAKE_SOURCE_DIR}/shell/kd.bash ${CMAKE_SOURCE_DIR}/shell/kd.zsh
              ${CMAKE_SOURCE_DIR}/shell/kd.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kd/shell)
# The manuals go compressed, as every Debian manual does (man reads them
# so everywhere); kdj's page is a link to kd's.
set(KD_MAN_DIR ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${KD_MAN_DIR})
set(KD_MANUALS)
foreach(page kd.1 r.1 kd.def.5)
  add_custom_command(OUTPUT ${KD_MAN_DIR}/${page}.gz
                     COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/man/${page} > ${KD_MAN_DIR}/${page}.gz
                     DEPENDS ${CMAKE_SOURCE_DIR}/man/${page} VERBATIM)
  list(APPEND KD_MANUALS ${KD_MAN_DIR}/${page}.gz)
endforeach()
add_custom_target(kd_manuals ALL DEPENDS ${KD_MANUALS})
file(CREATE_LINK kd.1.gz ${KD_MAN_DIR}/kdj.1.gz SYMBOLIC)
install(FILES ${KD_MAN_DIR}/kd.1.gz ${KD_MAN_DIR}/kdj.1.gz ${KD_MAN_DIR}/r.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KD_MAN_DIR}/kd.def.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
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

# Who answers for the package: the one Debian's tools name (DEBFULLNAME,
# DEBEMAIL) when set, else a stand-in that lintian rightly calls bogus.
set(KD_DEFAULT_MAINTAINER "kd developers <kd@localhost>")
if(DEFINED ENV{DEBEMAIL})
  set(KD_DEFAULT_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  if(NOT DEFINED ENV{DEBFULLNAME})
    set(KD_DEFAULT_MAINTAINER "kd developers <$ENV{DEBEMAIL}>")
  endif()
endif()
set(KD_PACKAGE_MAINTAINER "${KD_DEFAULT_MAINTAINER}" CACHE STRING "the Maintainer of the Debian package")
# A Debian package made from its own source carries its changelog, one
# entry for the version built.
string(TIMESTAMP KD_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${CMAKE_BINARY_DIR}/package/changelog
     "kd (${PROJECT_VERSION}) unstable; urgency=medium\n\n  * kd ${PROJECT_VERSION}.\n\n"
     " -- ${KD_PACKAGE_MAINTAINER}  ${KD_PACKAGE_DATE}\n")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
                   COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/package/changelog > ${CMAKE_BINARY_DIR}/package/changelog.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/package/changelog VERBATIM)
add_custom_target(kd_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/package/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT package
        EXCLUDE_FROM_ALL)
# What lintian names and is meant so: terminfo is linked into kd and kdj,
# and kd and r are static PIEs, for their start-up time (CMakeLists.txt).
install(FILES ${CMAKE_SOURCE_DIR}/cmake/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME kd COMPONENT package EXCLUDE_FROM_ALL)

# cpack -G DEB: a Debian package of the same files, under /usr, with the
# dependencies dpkg-shlibdeps finds in the programs as built.
set(CPACK_PACKAGE_NAME kd)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "kd is a keyboard-driven two-window file manager in the manner of a DOS\n"
       "filer: two directory windows under a title box, marks, copy, move,\n"
       "delete, external commands built from templates and key bindings from\n"
       "KD.DEF. kdj is the same filer with Japanese messages; r is the companion\n"
       "that runs commands and brings the filer back with the same windows.")
set(CPACK_PACKAGE_CONTACT "${KD_PACKAGE_MAINTAINER}")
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
