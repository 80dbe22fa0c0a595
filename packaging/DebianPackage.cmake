# SPDX-License-Identifier: MIT
# The installed documents (manual page, copyright, changelog) and the Debian package: CPack's
# DEB generator packs what the install rules install, so `cmake --install` and the package
# always hold the same files. scripts/package.sh builds it.

# Debian keeps a package's copyright and changelog in its documentation folder; a native
# package's changelog is changelog.gz. Both are plain text for an installation by hand too.
set(VOSTRELLINE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vostrelline)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${VOSTRELLINE_DOC_DIR})

# The package's version is the project's; a changelog that names another would ship a package
# whose history contradicts it.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^vostrelline \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with version ${PROJECT_VERSION}: "
                      "add an entry for it")
endif()

# Compressed without the file's name and time, so that the same text gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(vostrelline_gzip source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${GZIP_PROGRAM} -9 -n -c ${source} > ${output}
                     DEPENDS ${source})
endfunction()
vostrelline_gzip(${CMAKE_CURRENT_LIST_DIR}/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
vostrelline_gzip(${CMAKE_CURRENT_LIST_DIR}/vostrelline.1 ${CMAKE_BINARY_DIR}/vostrelline.1.gz)
add_custom_target(compressed_documents ALL
                  DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz ${CMAKE_BINARY_DIR}/vostrelline.1.gz)
# A build of the program alone (scripts/run.sh) leaves all that `cmake --install` needs.
add_dependencies(vostrelline compressed_documents)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${VOSTRELLINE_DOC_DIR})
install(FILES ${CMAKE_BINARY_DIR}/vostrelline.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(VOSTRELLINE_MAINTAINER
    "The Vostrelline developers <maintainers@users.noreply.c-seed-c9b577db.example>"
    CACHE STRING "The package's Maintainer field")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vostrelline)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vostrelline developers")
set(CPACK_PACKAGE_CONTACT ${VOSTRELLINE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "send one hand-made HTTP request and show the raw answer")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vostrelline sends one HTTP/0.9 or HTTP/1.0 request (GET or HEAD) to a web
server, directly or through a proxy, and shows the answer, status line and
headers included, as editable text. The server to contact and the request
line are shown as the URL is typed.

Its window is in Japanese and every text it handles is code page 932
(Shift-JIS).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps. Qt loads its platform plugin at run time, so no
# library names it, and without a Japanese font every caption is boxes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-ipafont-gothic | fonts-japanese-gothic")
# Qt's own dialogs in Japanese; xdg-open for the icon's double click.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
# 0644 files and 0755 folders and programs whatever the builder's umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
