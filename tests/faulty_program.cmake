# wren_faulty_program(NAME PROGRAM) links PROGRAM's core library and main.cpp
# once more as NAME, with the real fault hook (platform_fault_real) in place
# of the empty one: the tests can then fail the k-th file operation
# (WREN_FAULT_AT=k) or the k-th allocation that has an out-of-memory path
# (WREN_FAULT_ALLOC_AT=k). NAME lands beside the test binaries. A second call
# for the same NAME uses the first build.
function(wren_faulty_program name program)
  if(TARGET ${name})
    return()
  endif()
  add_executable(${name} EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/${program}/main.cpp)
  target_link_libraries(${name} PRIVATE ${program}_core platform_fault_real)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()
