# scenery_warnings(<target>): the project's warning set, as errors unless SCENERY_WERROR is off.
function(scenery_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
  if(SCENERY_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
