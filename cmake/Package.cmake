# Installation layout and the Debian package (cpack -G DEB).
#
# The program, its modules and its bitmaps stay together in lib/lumaris, since
# the program reads them from the directory of its real path; bin/lumaris is a
# relative symbolic link to it, so an unpacked tree works wherever it lies.

set(LUMARIS_RELEASE_DATE 2026-12-18)
set(LUMARIS_RELEASE_DATE_RFC2822 "Fri, 18 Dec 2026 12:00:00 +0000")
set(LUMARIS_MAINTAINER "Lumaris developers <lumaris@lists.example.org>")
set(LUMARIS_ICON_SIZES 64 256)

include(GNUInstallDirs)
set(LUMARIS_INSTALL_DIR lib/lumaris)
set(LUMARIS_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(LUMARIS_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/lumaris)
file(MAKE_DIRECTORY ${LUMARIS_PACKAGING_OUT})

install(TARGETS lumaris RUNTIME DESTINATION ${LUMARIS_INSTALL_DIR})
# Resolve every symbol at start, so the whole relocation table can be read-only.
target_link_options(lumaris PRIVATE LINKER:-z,now)
install(FILES ${LUMARIS_OUT}/Test1.BMP ${LUMARIS_OUT}/Test2.BMP DESTINATION ${LUMARIS_INSTALL_DIR})
# The modules lie beside the program, which loads them from its own folder.
get_property(LUMARIS_MODULE_TARGETS GLOBAL PROPERTY LUMARIS_MODULES)
if(LUMARIS_MODULE_TARGETS)
  foreach(module IN LISTS LUMARIS_MODULE_TARGETS)
    target_link_options(${module} PRIVATE LINKER:-z,now)
  endforeach()
  install(TARGETS ${LUMARIS_MODULE_TARGETS} LIBRARY DESTINATION ${LUMARIS_INSTALL_DIR}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
file(CREATE_LINK ../${LUMARIS_INSTALL_DIR}/lumaris ${LUMARIS_PACKAGING_OUT}/lumaris SYMBOLIC)
install(FILES ${LUMARIS_PACKAGING_OUT}/lumaris DESTINATION ${CMAKE_INSTALL_BINDIR})

# --- the icon: the ship, drawn by the bitmap generator ------------------------
set(LUMARIS_ICONS)
foreach(size IN LISTS LUMARIS_ICON_SIZES)
  set(icon ${LUMARIS_PACKAGING_OUT}/icons/${size}x${size}/lumaris.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMARIS_PACKAGING_OUT}/icons/${size}x${size}
    COMMAND genbitmaps --icon ${size} ${icon}
    DEPENDS genbitmaps
    COMMENT "Drawing the ${size} x ${size} icon")
  list(APPEND LUMARIS_ICONS ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# --- desktop entry, AppStream metadata, manual page, Debian documents ---------
configure_file(packaging/${LUMARIS_APP_ID}.metainfo.xml.in ${LUMARIS_PACKAGING_OUT}/${LUMARIS_APP_ID}.metainfo.xml
               @ONLY)
configure_file(packaging/lumaris.6.in ${LUMARIS_PACKAGING_OUT}/lumaris.6 @ONLY)
configure_file(packaging/changelog.in ${LUMARIS_PACKAGING_OUT}/changelog @ONLY)

# Debian wants manual pages and changelogs compressed, without a time stamp.
set(LUMARIS_GZIPPED)
foreach(name lumaris.6 changelog)
  add_custom_command(
    OUTPUT ${LUMARIS_PACKAGING_OUT}/${name}.gz
    COMMAND gzip -9 -n -f -k ${LUMARIS_PACKAGING_OUT}/${name}
    DEPENDS ${LUMARIS_PACKAGING_OUT}/${name}
    COMMENT "Compressing ${name}")
  list(APPEND LUMARIS_GZIPPED ${LUMARIS_PACKAGING_OUT}/${name}.gz)
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${LUMARIS_ICONS} ${LUMARIS_GZIPPED})

install(FILES packaging/${LUMARIS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LUMARIS_PACKAGING_OUT}/${LUMARIS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${LUMARIS_PACKAGING_OUT}/lumaris.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${LUMARIS_PACKAGING_OUT}/changelog.gz packaging/copyright DESTINATION ${LUMARIS_DOC_DIR})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME lumaris)

# --- the package ---------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumaris)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small action demo of true-colour drawing")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LUMARIS_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The font of the text shown over the picture; the libraries come by shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# The error box: SDL draws its X11 box with the core fonts and its Wayland box
# with zenity; the Korean messages need a Korean font; GNOME draws no title bar
# without a libdecor plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-base, zenity, fonts-nanum | fonts-noto-cjk, libdecor-0-plugin-1-cairo")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lumaris is a small full-screen space shooter in 24-bit colour. Steer the
ship with the arrow keys and fire bullets, red light balls and bursts of
blue streaks at a large wandering enemy that fires aimed bullets back.

Runs can also be played without a window from a script of keys, and
recorded, traced and captured frame by frame.")
include(CPack)
