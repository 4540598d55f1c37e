# `make package`: a Debian package of the app. Pictures, sounds and language
# files are compiled into the program, so the package holds the program, its
# desktop entry and icon. Libraries the program links are found by
# dpkg-shlibdeps; what Qt loads at run time (QML modules, the font, the face
# detector's cascade) is named here, since no linker sees it.
include(GNUInstallDirs)

# The install step packs what the build made; it does not build again, so
# that the package check of the tests packs the tree the tests ran on.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS brizzolan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The modules the program opens on first use (the face finder, Qt
# Multimedia's part, the codecs), where it looks for them: lib/brizzolan
# beside its bin folder.
install(TARGETS brizzolan_faces brizzolan_multimedia brizzolan_media_codecs
        LIBRARY DESTINATION lib/brizzolan)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/brizzolan.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/assets/images/logo256.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME brizzolan.png)

set(BRIZZOLAN_PACKAGE_MAINTAINER "Brizzolan developers <dev@brizzolan.example>"
    CACHE STRING "Maintainer field of the Debian package")

# Loaded by Qt at run time rather than linked.
set(brizzolan_runtime_packages
    qml6-module-qtquick
    qml6-module-qtquick-controls
    qml6-module-qtquick-layouts
    qml6-module-qtquick-shapes
    qml6-module-qtquick-dialogs
    qml6-module-qtquick-templates
    qml6-module-qtquick-window
    qml6-module-qtqml-workerscript
    qml6-module-qtmultimedia
    fonts-roboto
    opencv-data)
list(JOIN brizzolan_runtime_packages ", " brizzolan_runtime_depends)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brizzolan)
set(CPACK_PACKAGE_VENDOR "Brizzolan")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Live video chat client")
set(CPACK_PACKAGE_DESCRIPTION
    "Chat rooms with text, cameras and private one-to-one video calls.")
set(CPACK_PACKAGE_CONTACT "${BRIZZOLAN_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRIZZOLAN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${brizzolan_runtime_depends}")
# The password goes to the Secret Service; without one it is not kept.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager")
include(CPack)
