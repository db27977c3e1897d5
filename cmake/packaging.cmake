# Installation and packages, included by CMakeLists.txt: the program, its
# manual page, README and LICENSE; a .deb on Linux that lintian passes
# without errors or warnings, a .zip of the .exe, the README, the LICENSE
# and the docs the README links to for Windows. scripts/release.sh makes
# the release's files from these and from the page.
include(GNUInstallDirs)

set(velqora_homepage "https://github.com/velqora/velqora")
set(velqora_maintainer "The Velqora developers <velqora@example.org>")

# The manual page as it is installed and released: velqora.1 with the
# version of its header made the project's, whole ("Velqora 1.0.0"), so that
# project() stays the one place the version is set. A test keeps velqora.1
# itself on the same version, for `man ./velqora.1` in a clone.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${PROJECT_SOURCE_DIR}/velqora.1")
file(READ "${PROJECT_SOURCE_DIR}/velqora.1" velqora_manual)
string(REGEX REPLACE "^(\\.TH VELQORA 1 \"[^\"]*\" \")Velqora [^\"]*\""
       "\\1Velqora ${PROJECT_VERSION}\"" velqora_manual "${velqora_manual}")
file(WRITE "${PROJECT_BINARY_DIR}/velqora.1.in" "${velqora_manual}")
configure_file("${PROJECT_BINARY_DIR}/velqora.1.in"
               "${PROJECT_BINARY_DIR}/velqora.1" COPYONLY)

if(WIN32)
  install(TARGETS velqora RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
  install(DIRECTORY docs DESTINATION . FILES_MATCHING PATTERN "*.md"
          PATTERN "*.png")
else()
  install(TARGETS velqora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (the packages') also loses the compiler's notes, as
  # Debian's own packages do (dh_strip).
  if(CMAKE_OBJCOPY AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velqora\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()

  # Debian wants the manual page and the changelog compressed with gzip -9n:
  # best compression, and no name or time stamp, so that a rebuild gives the
  # same bytes.
  set(velqora_debian_dir "${PROJECT_BINARY_DIR}/debian")
  function(velqora_gzip source name)
    add_custom_command(
      OUTPUT "${velqora_debian_dir}/${name}.gz"
      COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${velqora_debian_dir}/${name}"
      COMMAND gzip -9nf "${velqora_debian_dir}/${name}"
      DEPENDS "${source}" VERBATIM)
  endfunction()
  velqora_gzip("${PROJECT_BINARY_DIR}/velqora.1" velqora.1)

  # The package is native (its version is the project's alone), so its
  # changelog is usr/share/doc/velqora/changelog.gz in Debian's format: one
  # entry for this version, dated as CHANGELOG.md dates it, that points at
  # the full text.
  file(READ "${PROJECT_SOURCE_DIR}/CHANGELOG.md" velqora_changelog)
  string(REGEX MATCH
    "\n## \\[${PROJECT_VERSION}\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])"
    velqora_entry "${velqora_changelog}")
  if(velqora_entry)
    # The day of the week, which Debian's date carries (Sakamoto's method).
    math(EXPR velqora_year "${CMAKE_MATCH_1}")
    math(EXPR velqora_month "${CMAKE_MATCH_2}")
    math(EXPR velqora_day "${CMAKE_MATCH_3}")
    set(velqora_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR velqora_index "${velqora_month} - 1")
    list(GET velqora_offsets ${velqora_index} velqora_offset)
    set(velqora_y ${velqora_year})
    if(velqora_month LESS 3)
      math(EXPR velqora_y "${velqora_y} - 1")
    endif()
    math(EXPR velqora_weekday "(${velqora_y} + ${velqora_y} / 4 - ${velqora_y} / 100 + ${velqora_y} / 400 + ${velqora_offset} + ${velqora_day}) % 7")
    set(velqora_days Sun Mon Tue Wed Thu Fri Sat)
    set(velqora_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET velqora_days ${velqora_weekday} velqora_weekday)
    list(GET velqora_months ${velqora_index} velqora_month)
    set(velqora_debian_date
        "${velqora_weekday}, ${CMAKE_MATCH_3} ${velqora_month} ${velqora_year} 00:00:00 +0000")
    set(velqora_distribution unstable)
  else()
    # A version not yet in CHANGELOG.md: a build between releases.
    string(TIMESTAMP velqora_debian_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    set(velqora_distribution UNRELEASED)
  endif()
  file(WRITE "${velqora_debian_dir}/changelog.in"
"velqora (${PROJECT_VERSION}) ${velqora_distribution}; urgency=medium

  * Velqora ${PROJECT_VERSION}: what it holds is in CHANGELOG.md, at
    ${velqora_homepage}/releases/tag/v${PROJECT_VERSION}

 -- ${velqora_maintainer}  ${velqora_debian_date}
")
  configure_file("${velqora_debian_dir}/changelog.in"
                 "${velqora_debian_dir}/changelog.source" COPYONLY)
  velqora_gzip("${velqora_debian_dir}/changelog.source" changelog)

  # The copyright file in Debian's machine-readable format, its licence text
  # taken from LICENSE ("Expat" is that format's name for the MIT licence).
  file(READ "${PROJECT_SOURCE_DIR}/LICENSE" velqora_license)
  string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" velqora_license
         "${velqora_license}")
  string(REGEX REPLACE "\n$" "" velqora_license "${velqora_license}")
  string(REGEX REPLACE "\n\n" "\n.\n" velqora_license "${velqora_license}")
  string(REGEX REPLACE "\n" "\n " velqora_license "${velqora_license}")
  file(WRITE "${velqora_debian_dir}/copyright.in"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: velqora
Upstream-Contact: ${velqora_maintainer}
Source: ${velqora_homepage}

Files: *
Copyright: 2026 The Velqora developers
License: Expat

License: Expat
 ${velqora_license}
")
  configure_file("${velqora_debian_dir}/copyright.in"
                 "${velqora_debian_dir}/copyright" COPYONLY)

  add_custom_target(velqora_package_files ALL DEPENDS
    "${velqora_debian_dir}/velqora.1.gz" "${velqora_debian_dir}/changelog.gz")
  install(FILES "${velqora_debian_dir}/velqora.1.gz"
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES "${velqora_debian_dir}/copyright"
                "${velqora_debian_dir}/changelog.gz"
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME velqora)
set(CPACK_PACKAGE_VENDOR "The Velqora developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Convert Roland MT-32 SysEx dumps into instrument definition files")
set(CPACK_PACKAGE_DESCRIPTION
"Velqora names the 128 patches and the rhythm keys of a Roland MT-32
set-up for sequencers. It reads the set-up from a SysEx dump, a Standard
MIDI File, a RIFF MIDI file, a Miles XMIDI song, a Cakewalk work file, a
Sierra game's patch resource or folder, or any game's folder, and writes a
Cakewalk instrument definition, a MIDI Name Document, a REAPER bank, a
Cubase script or drum map, a Studio One pitch list, a Domino, MusE or
Rosegarden file, or JSON.

It also writes the set-up itself for the device, as a clean .syx and as a
paced Standard MIDI File.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${velqora_homepage}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_CONTACT "${velqora_maintainer}")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
