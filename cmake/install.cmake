# Installation rules and the Debian package of velmaron.
#
# Included by the top-level CMakeLists.txt after the velmaron target exists.
#   cmake --install build [--strip]      installs the program, its manual page,
#                                        copyright, changelog and the bash,
#                                        zsh and fish completion
#   cpack --config build/CPackConfig.cmake -G DEB
#                                        builds velmaron_<version>_<arch>.deb
# Every file in the package is stripped (CPACK_STRIP_FILES), whatever the
# build type, so a Release package carries no symbol table.

include(GNUInstallDirs)

install(TARGETS velmaron RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(NOT WIN32 AND NOT APPLE)
  # The strip that --strip and CPack run keeps the compiler's .comment
  # section (one version string per object); Debian's dh_strip drops it too.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velmaron\"
                      RESULT_VARIABLE strip_result)
      if(NOT strip_result EQUAL 0)
        message(FATAL_ERROR \"could not remove .comment from velmaron (\${strip_result})\")
      endif()
    endif()")
endif()

# The defaults are the ones debian/control, debian/copyright and
# debian/changelog name.
set(velmaron_debian_maintainer "velmaron authors <velmaron@example.org>")
set(velmaron_debian_homepage "https://velmaron.example.org/")
set(VELMARON_PACKAGE_MAINTAINER "${velmaron_debian_maintainer}"
    CACHE STRING "Maintainer of the Debian package, and contact in its copyright file")
set(VELMARON_PACKAGE_HOMEPAGE "${velmaron_debian_homepage}"
    CACHE STRING "Homepage of the Debian package, and source in its copyright file")

set(VELMARON_MANPAGE ${CMAKE_CURRENT_SOURCE_DIR}/man/velmaron.1)
set(VELMARON_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(velmaron_debian ${CMAKE_CURRENT_SOURCE_DIR}/debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELMARON_MANPAGE})

find_program(VELMARON_GZIP gzip)
mark_as_advanced(VELMARON_GZIP)
# Debian wants manual pages and changelogs compressed with gzip -9 and no name
# or time in the gzip header (-n), so that rebuilding gives the same bytes.
# Compressed at configure time: editing the source re-runs the configure step.
# Sets <out_var> to the compressed file, or to <source> without gzip.
function(velmaron_gzip source target out_var)
  set(${out_var} ${source} PARENT_SCOPE)
  if(NOT VELMARON_GZIP)
    return()
  endif()
  get_filename_component(dir ${target} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${VELMARON_GZIP} -9 -n -c ${source}
                  OUTPUT_FILE ${target} RESULT_VARIABLE gzip_result)
  if(gzip_result EQUAL 0)
    set(${out_var} ${target} PARENT_SCOPE)
  else()
    message(WARNING "gzip failed (${gzip_result}); installing ${source} uncompressed")
  endif()
endfunction()

if(NOT WIN32)
  velmaron_gzip(${VELMARON_MANPAGE} ${CMAKE_CURRENT_BINARY_DIR}/man/velmaron.1.gz manpage_to_install)
  install(FILES ${manpage_to_install} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # Where Debian looks for a package's licence and history: the licence in
  # the machine-readable copyright format, and the changelog of a native
  # package (a version without a Debian revision) as changelog.gz. Both come
  # from debian/, with the maintainer and homepage chosen for this build.
  set(velmaron_doc ${CMAKE_CURRENT_BINARY_DIR}/doc)
  set(velmaron_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmaron)
  foreach(doc copyright changelog)
    file(READ ${velmaron_debian}/${doc} text)
    string(REPLACE "${velmaron_debian_maintainer}" "${VELMARON_PACKAGE_MAINTAINER}" text "${text}")
    string(REPLACE "${velmaron_debian_homepage}" "${VELMARON_PACKAGE_HOMEPAGE}" text "${text}")
    file(CONFIGURE OUTPUT ${velmaron_doc}/${doc} CONTENT "${text}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${velmaron_debian}/${doc})
  endforeach()
  velmaron_gzip(${velmaron_doc}/changelog ${velmaron_doc}/changelog.gz changelog_to_install)
  install(FILES ${velmaron_doc}/copyright ${changelog_to_install} DESTINATION ${velmaron_docdir})

  # Shell completion where each shell looks for it: bash-completion and fish
  # search every XDG data directory, /usr/local/share included; zsh reads the
  # distribution's vendor directory under /usr, and site-functions elsewhere.
  # The prefix is the one of the install itself (CPack installs into /usr).
  set(velmaron_completions ${CMAKE_CURRENT_SOURCE_DIR}/completions)
  install(FILES ${velmaron_completions}/velmaron.bash RENAME velmaron
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(velmaron_zsh_dir vendor-completions)
    else()
      set(velmaron_zsh_dir site-functions)
    endif()
    file(INSTALL \"${velmaron_completions}/_velmaron\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/zsh/\${velmaron_zsh_dir}\"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)")
  install(FILES ${velmaron_completions}/velmaron.fish
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d)
else()
  install(FILES ${VELMARON_LICENSE} DESTINATION .)
endif()

# ---------------------------------------------------------------- CPack

set(CPACK_PACKAGE_NAME velmaron)
set(CPACK_PACKAGE_VENDOR velmaron)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(CPACK_PACKAGE_VERSION_MINOR ${PROJECT_VERSION_MINOR})
set(CPACK_PACKAGE_VERSION_PATCH ${PROJECT_VERSION_PATCH})
set(CPACK_PACKAGE_CONTACT "${VELMARON_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "set directory modification times from their contents or a given time")
# Without this CPack falls back on a generic text of its own.
set(CPACK_PACKAGE_DESCRIPTION
    "velmaron sets the last-write time of a directory, and with /S of every
directory below it, to the time of its oldest (or newest) visible entry, to
the current time, or to a timestamp given on the command line or piped in,
written in the user's locale date-time format. With /S the subdirectories
are settled first, so after copying a photo archive or a project tree the
dates of its folders once again reflect their contents.")
set(CPACK_RESOURCE_FILE_LICENSE ${VELMARON_LICENSE})
set(CPACK_PACKAGE_HOMEPAGE_URL "${VELMARON_PACKAGE_HOMEPAGE}")

set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "__pycache__" "\\\\.pyc$")

# Debian
set(CPACK_DEBIAN_PACKAGE_NAME velmaron)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)            # velmaron_1.4.1_amd64.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMARON_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELMARON_PACKAGE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The run-time libraries come from dpkg-shlibdeps (package dpkg-dev) when it
# is there; otherwise an explicit list that fits a g++ build on Debian.
find_program(VELMARON_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(VELMARON_DPKG_SHLIBDEPS)
if(VELMARON_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()

include(CPack)
