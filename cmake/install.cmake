# Installation rules of velmaron.
#
# Included by the top-level CMakeLists.txt after the velmaron target exists.
#   cmake --install build [--strip]      installs the program, its manual page,
#                                        copyright, changelog and the bash,
#                                        zsh and fish completion
# The Debian package comes from debian/ (dpkg-buildpackage), which runs this
# install and lets debhelper strip, compress and find the dependencies.

include(GNUInstallDirs)

install(TARGETS velmaron RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(NOT WIN32 AND NOT APPLE)
  # The strip that --strip runs keeps the compiler's .comment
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
  # The prefix is the one of the install itself (the Debian package installs
  # into /usr).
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
