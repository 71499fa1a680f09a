# What `make install` and the Debian package lay out: the program, its desktop entry, its icons in the
# hicolor theme, its AppStream metainfo, its manual page, and the package's copyright and changelog. The
# file names carry the application's identifier.
include(GNUInstallDirs)
set(VORN_APP_ID dev.vornlabs.app.vorn)
set(VORN_DATA ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(VORN_ICONS ${CMAKE_CURRENT_SOURCE_DIR}/icons)
# The sizes of the hicolor theme's icons (icons/<size>x<size>.png); the window's icon list is the same.
set(VORN_ICON_SIZES 16 24 32 48 64 128 256 512)

install(TARGETS vorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VORN_DATA}/${VORN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VORN_DATA}/${VORN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS VORN_ICON_SIZES)
  install(FILES ${VORN_ICONS}/${size}x${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${VORN_APP_ID}.png)
endforeach()

# Compressed as Debian keeps them, without a time stamp so that two builds give the same bytes.
find_program(GZIP gzip REQUIRED)
set(VORN_GZIPPED)
foreach(file IN ITEMS vorn.1 changelog)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${file}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy ${VORN_DATA}/${file} ${CMAKE_CURRENT_BINARY_DIR}/${file}
    COMMAND ${GZIP} -9 -n -f ${CMAKE_CURRENT_BINARY_DIR}/${file}
    DEPENDS ${VORN_DATA}/${file}
    VERBATIM)
  list(APPEND VORN_GZIPPED ${out})
endforeach()
add_custom_target(vorn_docs ALL DEPENDS ${VORN_GZIPPED})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vorn.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VORN_DATA}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vorn)
