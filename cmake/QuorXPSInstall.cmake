# Installation in the freedesktop.org layout, and the Debian package.
#   bin/quorxps                          the program
#   <libdir>/quorxps/modules/libquorxps_print.so  its print module, loaded on
#                                        first use (a private folder the
#                                        dynamic linker never searches)
#   share/quorxps/                       the settings root it ships (copied into
#                                        the user's XDG data folder at start),
#                                        its tool-bar icons and the examples
#   share/applications, share/mime/packages, share/metainfo,
#   share/icons/hicolor                  the desktop entry, the VAMAS file type,
#                                        the AppStream record and the icon
#   share/man/man1, share/doc/quorxps    the manual page, the copyright and
#                                        the package's change log
# The program finds its data and module relative to its own folder, so the
# tree works under any prefix and DESTDIR.
include(GNUInstallDirs)

set(QUORXPS_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/quorxps)
# A folder below the package's own, so that the package is not taken for one
# of shared libraries that the dynamic linker's cache must learn of.
set(QUORXPS_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/quorxps/modules)

# The paths from the program's folder, compiled into the program.
cmake_path(ABSOLUTE_PATH QUORXPS_INSTALL_DATADIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE data_dir)
cmake_path(ABSOLUTE_PATH QUORXPS_INSTALL_MODULEDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE module_dir)
file(RELATIVE_PATH data_relative ${CMAKE_INSTALL_FULL_BINDIR} ${data_dir})
file(RELATIVE_PATH module_relative ${CMAKE_INSTALL_FULL_BINDIR} ${module_dir})
target_compile_definitions(quorxps PRIVATE QUORXPS_INSTALLED_DATA_RELATIVE="${data_relative}")
target_compile_definitions(quorxps_qt PRIVATE QUORXPS_PRINT_MODULE_RELATIVE="${module_relative}")

install(TARGETS quorxps RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quorxps_print LIBRARY DESTINATION ${QUORXPS_INSTALL_MODULEDIR})

set(data ${CMAKE_SOURCE_DIR}/data)
install(DIRECTORY ${data}/QuorXPS.DEF ${data}/QuorXPS.CQL ${data}/QuorXPS.hlp
        DESTINATION ${QUORXPS_INSTALL_DATADIR})
install(FILES ${data}/QuorXPS.lib ${data}/QuorXPS_scofield.lib ${data}/QuorXPS_quant.lib
        DESTINATION ${QUORXPS_INSTALL_DATADIR})
install(DIRECTORY ${data}/icons/ DESTINATION ${QUORXPS_INSTALL_DATADIR}/icons
        FILES_MATCHING PATTERN "*.svg" PATTERN "commands.txt")
file(GLOB example_files ${CMAKE_SOURCE_DIR}/examples/*.vms)
install(FILES ${example_files} DESTINATION ${QUORXPS_INSTALL_DATADIR}/examples)

set(desktop ${data}/desktop)
install(FILES ${desktop}/quorxps.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}/quorxps-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME quorxps.xml)
install(FILES ${desktop}/quorxps.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${data}/icons/quorxps.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${desktop}/icons/${size}x${size}/quorxps.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page and the change log, compressed as Debian keeps them.
set(package ${data}/package)
set(package_docs)
foreach(doc quorxps.1 changelog)
  set(packed ${CMAKE_BINARY_DIR}/package/${doc}.gz)
  add_custom_command(OUTPUT ${packed}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
                     COMMAND sh -c "gzip -9n -c '${package}/${doc}' > '${packed}'"
                     DEPENDS ${package}/${doc} VERBATIM)
  list(APPEND package_docs ${packed})
endforeach()
add_custom_target(quorxps_package_docs ALL DEPENDS ${package_docs})
add_dependencies(quorxps quorxps_package_docs)
install(FILES ${CMAKE_BINARY_DIR}/package/quorxps.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/package/changelog.gz ${package}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorxps)

# Installed straight into a live prefix (no DESTDIR: not a staging tree or a
# package, whose installer runs these), the desktop's caches learn of the
# new files.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    set(share \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
    foreach(step \"update-mime-database;\${share}/mime\"
                 \"update-desktop-database;-q;\${share}/applications\"
                 \"gtk-update-icon-cache;-q;-t;-f;\${share}/icons/hicolor\")
      list(GET step 0 tool)
      find_program(found_\${tool} \${tool})
      if(found_\${tool})
        list(REMOVE_AT step 0)
        execute_process(COMMAND \${found_\${tool}} \${step})
      endif()
    endforeach()
  endif()
")

# `make package`: a Debian package of the installed tree, its dependencies
# from the libraries the program and its module link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorxps)
set(CPACK_PACKAGE_VENDOR "QuorXPS developers")
# The maintainer: whoever builds the package, as Debian's tools name them
# (DEBFULLNAME, DEBEMAIL), else the project's placeholder address.
if(DEFINED ENV{DEBEMAIL})
  if(DEFINED ENV{DEBFULLNAME})
    set(CPACK_PACKAGE_CONTACT "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    set(CPACK_PACKAGE_CONTACT "$ENV{DEBEMAIL}")
  endif()
else()
  set(CPACK_PACKAGE_CONTACT "QuorXPS developers <quorxps@example.org>")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "surface-analysis spectra: XPS, Auger and SIMS")
set(CPACK_PACKAGE_DESCRIPTION
    "QuorXPS opens VAMAS files (ISO 14976), removes backgrounds, fits synthetic
peaks, quantifies the composition of the sample, and prints or exports the
results. Files from many instruments are converted into VAMAS.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the program draws its pictures and reports with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, fonts-liberation")
include(CPack)
