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
