# Builds one file of checks against the installed package at C++17, 20 and 23 (no extensions),
# with the build's compiler and, where it is installed and the build uses no sanitizer, with
# clang++-19 too, and compares each report with the expected one: the same texts and positions
# everywhere, but for what a compiler cannot give (g++ has no column before C++20) and the
# position of a step function's default argument (g++: the call's opening parenthesis, clang:
# the start of the call).
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

set(source ${CMAKE_CURRENT_LIST_DIR}/language_levels)
file(READ ${source}/expected_output.txt expected_report)

# check_levels(<compiler> <binary dir> <compiler flags> <linker flags>)
function(check_levels compiler binary cxx_flags linker_flags)
  set(CXX_COMPILER ${compiler})
  set(CXX_FLAGS "${cxx_flags}")
  set(LINKER_FLAGS "${linker_flags}")
  build_against_package(${source} ${binary})
  execute_process(COMMAND ${compiler} --version OUTPUT_VARIABLE version)
  set(is_clang FALSE)
  if(version MATCHES "clang")
    set(is_clang TRUE)
  endif()
  foreach(level 17 20 23)
    # The package asks for C++17 at least and nothing more.
    file(READ ${binary}/CMakeFiles/levels_${level}.dir/flags.make flags)
    set(spelling ${level})
    if(level EQUAL 23)
      set(spelling "(23|2b)")  # CMake 3.25 spells it c++2b for clang
    endif()
    if(NOT flags MATCHES "-std=c\\+\\+${spelling}( |\n)")
      message(FATAL_ERROR "levels_${level} is not compiled as C++${level}:\n${flags}")
    endif()
    execute_process(COMMAND ${binary}/levels_${level} --test-threads 1
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    expect_equal("${compiler} C++${level}: exit status" "${status}" "101")
    string(REGEX REPLACE "' \\([0-9]+\\) failed" "' (TID) failed" out "${out}")
    string(REGEX REPLACE "finished in [0-9]+\\.[0-9][0-9]s" "finished in <time>s" out "${out}")
    set(expected "${expected_report}")
    if(is_clang)
      string(REPLACE "levels.cpp:88:47:" "levels.cpp:88:33:" expected "${expected}")
    elseif(level EQUAL 17)
      string(REGEX REPLACE "levels\\.cpp:([0-9]+):[0-9]+:" "levels.cpp:\\1:0:" expected
        "${expected}")
    endif()
    expect_equal("${compiler} C++${level}: standard output" "${out}" "${expected}")
  endforeach()
endfunction()

check_levels(${CXX_COMPILER} ${WORK_DIR}/language_levels "${CXX_FLAGS}" "${LINKER_FLAGS}")
if(CXX_FLAGS MATCHES "-fsanitize")
  message(STATUS "clang: skipped, its sanitizer runtime is not the one the package was built with")
else()
  find_program(clang NAMES clang++-19)
  if(clang)
    check_levels(${clang} ${WORK_DIR}/language_levels_clang "" "")
  else()
    message(STATUS "clang: skipped, clang++-19 is not installed")
  endif()
endif()
file(REMOVE_RECURSE ${WORK_DIR}/language_levels ${WORK_DIR}/language_levels_clang)
