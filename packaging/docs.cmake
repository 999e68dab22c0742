# The documents that are installed beside the programs, made in
# build/packaging/: a manual page per program of WREN_PROGRAMS and each of
# WREN_OTHER_PAGES, its .TH line carrying the release date and version, and
# the package's copyright file, changelog and lintian overrides; and the
# README, the sample board and its walk-through. Pages and changelog are installed compressed with gzip -9n
# (no name or time stamp), so the bytes are the same from build to build.
set(wren_docs ${CMAKE_BINARY_DIR}/packaging)

# gzip_copy(SOURCE OUTPUT_VAR): a rule making SOURCE.gz beside SOURCE.
function(gzip_copy source output_var)
  add_custom_command(OUTPUT ${source}.gz
    COMMAND gzip -9nkf ${source}
    DEPENDS ${source}
    VERBATIM)
  set(${output_var} ${source}.gz PARENT_SCOPE)
endfunction()

set(wren_compressed)
foreach(prog ${WREN_PROGRAMS})
  configure_file(${CMAKE_SOURCE_DIR}/man/${prog}.1 ${wren_docs}/man/${prog}.1 @ONLY)
  gzip_copy(${wren_docs}/man/${prog}.1 page)
  list(APPEND wren_compressed ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The settings file's page (section 5), the suite's overview (section 7)
# and the night's run (section 8).
foreach(page_name ${WREN_OTHER_PAGES})
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page_name})
  configure_file(${CMAKE_SOURCE_DIR}/man/${page_name} ${wren_docs}/man/${page_name} @ONLY)
  gzip_copy(${wren_docs}/man/${page_name} page)
  list(APPEND wren_compressed ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# Debian's machine-readable copyright format: the licence of LICENSE under
# its Debian name (Expat is the MIT licence), every line indented by one
# blank and every empty line written as " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE wren_license)
if(NOT wren_license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line before the licence text")
endif()
set(WREN_COPYRIGHT ${CMAKE_MATCH_1})
string(REPLACE "\n\n" "\n.\n" WREN_LICENSE_BODY "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " WREN_LICENSE_BODY " ${WREN_LICENSE_BODY}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${wren_docs}/copyright @ONLY)

configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog ${wren_docs}/changelog.Debian COPYONLY)
gzip_copy(${wren_docs}/changelog.Debian changelog)
list(APPEND wren_compressed ${changelog})
add_custom_target(docs ALL DEPENDS ${wren_compressed})

install(FILES ${wren_docs}/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What a sysop reads first, and the sample board to try the programs on with
# the walk-through (examples/walkthrough.sh runs the installed programs).
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/scripts/walkthrough.sh DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/board DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME ${PROJECT_NAME})
