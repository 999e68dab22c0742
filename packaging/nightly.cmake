# wrenutil-nightly, the night's maintenance run, beside the programs in
# build/bin (the tests run it from there) and installed in sbin/; its
# systemd service and timer in the systemd unit directory under the prefix,
# enabled by no one but the sysop.
configure_file(${CMAKE_CURRENT_LIST_DIR}/wrenutil-nightly.in ${CMAKE_BINARY_DIR}/bin/wrenutil-nightly @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(PROGRAMS ${CMAKE_BINARY_DIR}/bin/wrenutil-nightly DESTINATION ${CMAKE_INSTALL_SBINDIR})
set(WREN_SYSTEMD_UNITDIR lib/systemd/system CACHE STRING "Where the systemd units go, under the prefix")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/wrenutil-nightly.service ${CMAKE_CURRENT_LIST_DIR}/wrenutil-nightly.timer
  DESTINATION ${WREN_SYSTEMD_UNITDIR})
