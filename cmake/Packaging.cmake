# Installation into the standard places and the Debian package.
include(GNUInstallDirs)

install(TARGETS nuvrela nuvrela-devserver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The desktop entry lets the desktop offer the browser for web addresses
# and HTML files, and make it the default browser.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/nuvrela.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(NUVRELA_APP_ICON ${PROJECT_SOURCE_DIR}/assets/images/app_icon.png)
if(EXISTS ${NUVRELA_APP_ICON})
  install(FILES ${NUVRELA_APP_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME nuvrela.png)
endif()

set(CPACK_PACKAGE_NAME nuvrela)
set(CPACK_PACKAGE_VENDOR "Nuvrela")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Nuvrela Browser, a desktop web browser")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Nuvrela developers <dev@nuvrela.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PROVIDES "www-browser")
# Shared libraries are found by dpkg-shlibdeps; what the program loads at
# run time (QML modules, the platform and SQLite plugins) is listed here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, \
qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, \
qml6-module-qtquick-window, qml6-module-qtquick-shapes, qml6-module-qtquick-dialogs, qml6-module-qt-labs-folderlistmodel, \
qml6-module-qt5compat-graphicaleffects, qml6-module-qtwebengine, qml6-module-qtwebchannel, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji, gnome-keyring, xdg-utils")
set(CPACK_GENERATOR DEB)
include(CPack)
