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
