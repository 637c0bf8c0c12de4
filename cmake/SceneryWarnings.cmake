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
