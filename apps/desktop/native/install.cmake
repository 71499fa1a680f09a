# What `make install` and the Debian package lay out: the program, its desktop entry, its icons in the
# hicolor theme and its AppStream metainfo. The file names carry the application's identifier.
include(GNUInstallDirs)
set(VORN_APP_ID dev.vornlabs.app.vorn)
set(VORN_DATA ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(VORN_ICONS ${CMAKE_CURRENT_SOURCE_DIR}/icons)

install(TARGETS vorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VORN_DATA}/${VORN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VORN_DATA}/${VORN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# size in pixels, then the bundle's file of that size
foreach(icon IN ITEMS "32;32x32.png" "128;128x128.png" "256;128x128@2x.png" "512;icon.png")
  list(GET icon 0 size)
  list(GET icon 1 file)
  install(FILES ${VORN_ICONS}/${file}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${VORN_APP_ID}.png)
endforeach()
