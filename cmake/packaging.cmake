# Packages made by `cpack`: a .deb on Linux; a .zip and an NSIS installer for Windows.
# Included from the root CMakeLists.txt once the program's target exists.
if(NOT TARGET quenmar)
  return()
endif()

set(QUENMAR_PACKAGE_MAINTAINER "The Quenmar developers <maintainers@quenmar.org>"
  CACHE STRING "Maintainer named in the packages (Name <address>)")

set(CPACK_PACKAGE_NAME quenmar)
set(CPACK_PACKAGE_VENDOR "The Quenmar developers")
set(CPACK_PACKAGE_CONTACT "${QUENMAR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puzzle game: trap the cat before it reaches the edge")
# Lines short enough for a Debian control file, where the text is shown as it stands.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "An 11 x 11 board of round cells in offset rows, so that every inner cell"
  "has six neighbours. A cat starts in the centre and walks one cell per"
  "turn along a shortest route to the edge of the board. Each turn the"
  "player puts a fence on a free cell: the player wins when the cat has no"
  "route to the edge left, the cat as soon as it reaches the edge.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # A flat folder: quenmar.exe needs no DLLs beside it (it is linked statically), so it runs
  # from wherever the zip is unpacked, and the licence travels with it.
  install(TARGETS quenmar RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

  set(CPACK_GENERATOR "ZIP;NSIS")
  set(CPACK_PACKAGE_FILE_NAME "quenmar-${PROJECT_VERSION}-win64")
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Quenmar)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Quenmar)
  # The Start-menu entry "Quenmar" starts quenmar.exe, which lies at the top of the folder,
  # and shows its icon. Made here rather than through CPACK_PACKAGE_EXECUTABLES, which would
  # write the target as "$INSTDIR\.\quenmar.exe", and Wine keeps that extra "." in the
  # shortcut's item list as a second "Quenmar" folder.
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
  set(CPACK_NSIS_CREATE_ICONS_EXTRA [[
  CreateShortCut '$SMPROGRAMS\\$STARTMENU_FOLDER\\Quenmar.lnk' '$INSTDIR\\quenmar.exe' '' '$INSTDIR\\quenmar.exe' 0]])
  # The uninstaller removes that shortcut, and the publisher's key, which the installer
  # makes to keep the Start-menu folder's name in and CPack's script leaves behind empty.
  set(CPACK_NSIS_DELETE_ICONS_EXTRA
    "Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\Quenmar.lnk'\n  DeleteRegKey /ifempty SHCTX 'Software\\\\${CPACK_PACKAGE_VENDOR}'")
  set(CPACK_NSIS_DISPLAY_NAME Quenmar)
  set(CPACK_NSIS_PACKAGE_NAME Quenmar)
  set(CPACK_NSIS_INSTALLED_ICON_NAME quenmar.exe)
  # A 64-bit program belongs in the 64-bit Program Files, not in "Program Files (x86)".
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/assets/quenmar.ico)
  set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/assets/quenmar.ico)
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  set(CPACK_NSIS_MUI_FINISHPAGE_RUN quenmar.exe)
  set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
  # A 64-bit installer for the 64-bit program: CPack's NSIS script otherwise builds on the
  # 32-bit stub, which a 64-bit-only Windows (or Wine) cannot start.
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
  # Names the installer quenmar-<version>-win64-setup.exe, apart from the program itself.
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/windows/cpack-options.cmake)
else()
  include(GNUInstallDirs)
  set(packaging_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
  install(FILES ${packaging_linux}/org.quenmar.quenmar.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The package is built on and for one Debian release, whose libraries it depends on; its
  # version carries the release as Debian does for packages from outside its archive
  # (1.0.0-1~deb12), and its changelog opens with an entry of that version, dated when its
  # sources were (SOURCE_DATE_EPOCH, which string(TIMESTAMP) reads; else now): the entry must
  # be newer than the release it builds. Elsewhere: 1.0.0-1.
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  file(STRINGS ${packaging_linux}/changelog changelog_signature REGEX "^ -- " LIMIT_COUNT 1)
  set(changelog_release ${packaging_linux}/changelog)
  if(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release os_release REGEX "^(ID|VERSION_ID|VERSION_CODENAME)=")
    foreach(line ${os_release})
      string(REGEX REPLACE "^([A-Z_]+)=\"?([^\"]*)\"?$" "\\2" value "${line}")
      string(REGEX REPLACE "=.*" "" key "${line}")
      set(os_${key} "${value}")
    endforeach()
    if(os_ID STREQUAL "debian" AND os_VERSION_ID)
      set(CPACK_DEBIAN_PACKAGE_RELEASE "1~deb${os_VERSION_ID}")
      set(changelog_release ${CMAKE_BINARY_DIR}/packaging/changelog.release)
      file(READ ${packaging_linux}/changelog changelog_upstream)
      string(REGEX REPLACE "  [^ ].*$" "" changelog_maintainer "${changelog_signature}")
      string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
      file(WRITE ${changelog_release}
        "quenmar (${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) ${os_VERSION_CODENAME}; urgency=medium\n\n"
        "  * Built for Debian ${os_VERSION_ID} (${os_VERSION_CODENAME}).\n\n"
        "${changelog_maintainer}  ${changelog_date}\n\n${changelog_upstream}")
    endif()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging_linux}/changelog)

  # The manual page and the changelog go in compressed, as Debian keeps them, the changelog
  # under the name Debian gives the changelog of a package's own revisions (changelog.Debian).
  # gzip -n leaves out the time stamp, so that the same sources give the same package.
  set(packaging_gz ${CMAKE_BINARY_DIR}/packaging)
  foreach(file quenmar.6 changelog)
    set(source ${packaging_linux}/${file})
    if(file STREQUAL "changelog")
      set(source ${changelog_release})
    endif()
    add_custom_command(OUTPUT ${packaging_gz}/${file}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${packaging_gz}/${file}
      COMMAND gzip -9nf ${packaging_gz}/${file}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND packaging_gz_files ${packaging_gz}/${file}.gz)
  endforeach()
  add_custom_target(quenmar_gzipped_docs ALL DEPENDS ${packaging_gz_files})
  install(FILES ${packaging_gz}/quenmar.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${packaging_linux}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quenmar)
  install(FILES ${packaging_gz}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quenmar
    RENAME changelog.Debian.gz)
  # A stripped program also loses the compiler's notes (.comment, .note), as dh_strip leaves
  # Debian's own programs: they only name the compilers that built it.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:quenmar>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries the binary links come from dpkg-shlibdeps. Qt's platform plugins are only
  # a recommendation of libqt6gui6, yet without them Qt cannot open a window at all: the X11
  # one (qt6-qpa-plugins) and the Wayland one (qt6-wayland), so that the game runs as a
  # Wayland client on a Wayland desktop.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland")
  # The menus and messages are Chinese; without a CJK font they show as empty boxes. The
  # desktop entry's icon lies in the hicolor theme, which a desktop finds only through the
  # theme's index.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-wqy-zenhei, hicolor-icon-theme")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
