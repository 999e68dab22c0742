# wren_faulty_program(NAME sources...) builds a program over its own copy of
# the platform layer and record formats with the I/O fault hook compiled in,
# so that tests can make the k-th file operation fail (WREN_FAULT_AT=k).
function(wren_faulty_program name)
  add_executable(${name} ${ARGN}
    ${CMAKE_SOURCE_DIR}/platform/dos_file.cpp
    ${CMAKE_SOURCE_DIR}/platform/dos_path.cpp
    ${CMAKE_SOURCE_DIR}/platform/fault.cpp
    ${CMAKE_SOURCE_DIR}/platform/host.cpp
    ${CMAKE_SOURCE_DIR}/formats/user_record.cpp
    ${CMAKE_SOURCE_DIR}/formats/scramble.cpp
    ${CMAKE_SOURCE_DIR}/formats/area_records.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE WREN_FAULT_INJECTION=1)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()
