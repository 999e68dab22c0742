# The release is the top entry of packaging/changelog, the package's Debian
# changelog: its first line "wrenutil (2.37-1) ..." gives the version and the
# Debian revision, its " -- " trailer the date. The project version, the
# package version and the .TH line of every manual page take them from here,
# so a release is one new changelog entry.
file(READ ${CMAKE_CURRENT_LIST_DIR}/changelog wren_changelog)
if(NOT wren_changelog MATCHES "^wrenutil \\(([0-9]+\\.[0-9]+)-([0-9]+)\\)")
  message(FATAL_ERROR "packaging/changelog: the first line must read \"wrenutil (VERSION-REVISION) ...\"")
endif()
set(WREN_VERSION ${CMAKE_MATCH_1})
set(WREN_DEBIAN_REVISION ${CMAKE_MATCH_2})
if(NOT wren_changelog MATCHES "\n -- [^\n]*>  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: the first entry has no \" -- name <address>  date\" line")
endif()
set(wren_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND wren_months ${CMAKE_MATCH_2} wren_month)
if(wren_month LESS 0)
  message(FATAL_ERROR "packaging/changelog: unknown month ${CMAKE_MATCH_2}")
endif()
math(EXPR wren_month "${wren_month} + 1")
set(wren_day ${CMAKE_MATCH_1})
foreach(part wren_month wren_day)
  string(LENGTH "${${part}}" wren_length)
  if(wren_length EQUAL 1)
    string(PREPEND ${part} 0)
  endif()
endforeach()
# As the .TH line shows it: 2026-12-22.
set(WREN_RELEASE_DATE ${CMAKE_MATCH_3}-${wren_month}-${wren_day})
unset(wren_changelog)
