# How an executable of the suite is put together: a program is its core
# library <name>_core plus main.cpp, and every executable links one of the
# two fault hooks of platform/fault.h.

# wren_fault_hook(TARGET) links TARGET with the hook of this build: the real
# one (platform_fault_real) when WREN_FAULT_INJECTION is on, otherwise the
# empty one (platform_fault_none).
function(wren_fault_hook target)
  if(WREN_FAULT_INJECTION)
    target_link_libraries(${target} PRIVATE platform_fault_real)
  else()
    target_link_libraries(${target} PRIVATE platform_fault_none)
  endif()
endfunction()

# wren_program(NAME) makes the program NAME from main.cpp of the current
# directory and NAME_core. The fuzz build also gets the object library
# NAME_entry: main.cpp once more with main() renamed NAME_main(), for the
# whole-run fuzz targets that call the driver in-process.
function(wren_program name)
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_core)
  wren_fault_hook(${name})
  if(WREN_FUZZ)
    add_library(${name}_entry OBJECT main.cpp)
    target_compile_definitions(${name}_entry PRIVATE main=${name}_main)
    target_link_libraries(${name}_entry PRIVATE ${name}_core)
  endif()
endfunction()

# wren_check_programs_apart() stops the configuration when the programs
# stand on each other: a program's core linking another program's library,
# or a source file of a program (or of common, platform, formats and CBT
# below them) including a program's header other than its own. What two
# programs share belongs in formats/, platform/ or CBT/.
function(wren_check_programs_apart)
  string(REPLACE ";" "|" programs "${WREN_PROGRAMS}")
  foreach(dir common platform formats CBT ${WREN_PROGRAMS})
    file(GLOB sources ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    foreach(source ${sources})
      file(STRINGS ${source} includes REGEX "^#include \"(${programs})/")
      foreach(line ${includes})
        string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" included "${line}")
        if(NOT included STREQUAL dir)
          file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${source})
          message(FATAL_ERROR "${shown} includes a header of ${included}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  foreach(program ${WREN_PROGRAMS})
    get_target_property(libs ${program}_core LINK_LIBRARIES)
    foreach(lib ${libs})
      if(TARGET ${lib})
        get_target_property(imported ${lib} IMPORTED)
        if(NOT imported AND NOT lib MATCHES "^(common|platform|formats|CBT)$")
          message(FATAL_ERROR "${program}_core links ${lib}: a program's core links only common, platform, "
            "formats, CBT and outside packages")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
