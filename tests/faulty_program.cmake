# wren_faulty_program(NAME PROGRAM) builds the sources of PROGRAM (the
# directory of that name) once more as NAME, over copies of the layers below
# it, with the test-only fault hook compiled into all of them: the tests can
# then fail the k-th file operation (WREN_FAULT_AT=k) or the k-th allocation
# that has an out-of-memory path (WREN_FAULT_ALLOC_AT=k). NAME lands beside
# the test binaries. A second call for the same NAME uses the first build.
function(wren_faulty_program name program)
  if(TARGET ${name})
    return()
  endif()
  wren_faulty_layers()
  file(GLOB program_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${program}/*.cpp)
  add_executable(${name} EXCLUDE_FROM_ALL ${program_sources})
  target_link_libraries(${name} PRIVATE CBT_faulty formats_faulty platform_faulty)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# wren_faulty_layers() makes the layers once: platform_faulty, formats_faulty
# and CBT_faulty, and testkit_faulty over them for in-process tests
# (wren_test ... FAULTY).
function(wren_faulty_layers)
  if(TARGET platform_faulty)
    return()
  endif()
  foreach(layer platform formats CBT)
    file(GLOB layer_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
    # Static, so objects a program does not need are never linked.
    add_library(${layer}_faulty STATIC EXCLUDE_FROM_ALL ${layer_sources})
    target_include_directories(${layer}_faulty PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_definitions(${layer}_faulty PUBLIC WREN_FAULT_INJECTION=1)
  endforeach()
  target_link_libraries(formats_faulty PUBLIC platform_faulty)
  target_link_libraries(CBT_faulty PUBLIC platform_faulty)
  get_target_property(kit_sources testkit SOURCES)
  add_library(testkit_faulty STATIC EXCLUDE_FROM_ALL ${kit_sources})
  target_include_directories(testkit_faulty PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(testkit_faulty PUBLIC CBT_faulty formats_faulty platform_faulty)
endfunction()
