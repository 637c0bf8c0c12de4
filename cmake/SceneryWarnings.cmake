# scenery_warnings(<target>): the project's warning set, as errors unless SCENERY_WERROR is off.
function(scenery_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
  # g++ 12 at -O3 reports -Wrestrict on plain std::string concatenation inside the library's own
  # inlined code (a known false positive of that release), which would stop Release builds.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(SCENERY_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# scenery_static_runtime(<target>): links the C++ runtime into the program. Start-up is most of a
# run: the loader then maps and relocates only the C library. Sanitizer and fuzzing builds keep
# the shared runtime their interceptors expect.
function(scenery_static_runtime target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND SCENERY_SANITIZE STREQUAL "" AND NOT SCENERY_BUILD_FUZZ)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# scenery_static_program(<target>): links the program fully statically, dropping the functions
# and data nothing refers to. A static program starts without the dynamic loader's work of
# mapping and relocating shared objects. Sanitizer and fuzzing builds keep the shared runtime
# their interceptors expect (scenery_static_runtime then does what it can).
function(scenery_static_program target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND SCENERY_SANITIZE STREQUAL "" AND NOT SCENERY_BUILD_FUZZ)
    target_link_options(${target} PRIVATE -static -Wl,--gc-sections)
  else()
    scenery_static_runtime(${target})
  endif()
endfunction()

# scenery_gc_sections(): every object of this directory and below (the product's code) in its own
# function and data sections, so that scenery_static_program can drop what is unused.
macro(scenery_gc_sections)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND SCENERY_SANITIZE STREQUAL "" AND NOT SCENERY_BUILD_FUZZ)
    add_compile_options(-ffunction-sections -fdata-sections)
  endif()
endmacro()

# SCENERY_LIBBACKTRACE: the toolchain's libbacktrace (shipped with GCC's runtime support), which
# names backtrace frames from a program's own symbol table and debug information.
function(scenery_find_libbacktrace)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libbacktrace.a
    OUTPUT_VARIABLE candidate OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT IS_ABSOLUTE "${candidate}" OR NOT EXISTS "${candidate}")
    # Another compiler (clang for the fuzz targets) uses GCC's runtime support from its folder.
    file(GLOB candidates /usr/lib/gcc/*/*/libbacktrace.a)
    list(SORT candidates COMPARE NATURAL ORDER DESCENDING)
    set(candidate "")
    if(candidates)
      list(GET candidates 0 candidate)
    endif()
  endif()
  if(NOT candidate OR NOT EXISTS "${candidate}")
    message(FATAL_ERROR "libbacktrace.a of GCC's runtime support (libgcc-12-dev) not found")
  endif()
  set(SCENERY_LIBBACKTRACE "${candidate}" CACHE FILEPATH "GCC's libbacktrace archive")
endfunction()
