# A step or check macro written without its arguments (`CHECKRUN_EQ;`) does not compile against
# the installed headers, at C++17 and C++23, with the build's compiler and with clang++-19 where
# it is installed: the compile fails at the bare name's line. The same file with every macro
# written out compiles without a warning, so that the failures are the bare names' own.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

set(source ${CMAKE_CURRENT_LIST_DIR}/bare_steps/bare_steps.cpp)
file(READ ${source} content)
# line_of(<variable> <text>): the number of the line of `source` that holds `text`.
function(line_of variable text)
  string(FIND "${content}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${source} holds no `${text}`")
  endif()
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks count)
  math(EXPR line "${count} + 1")
  set(${variable} ${line} PARENT_SCOPE)
endfunction()
line_of(step_line "BARE_STEP;  // the bare step")
line_of(check_line "BARE_CHECK;  // the bare check")

set(steps CHECKRUN_TRUE CHECKRUN_EXPECT_TRUE CHECKRUN_EQ CHECKRUN_NE CHECKRUN_LT CHECKRUN_LE
  CHECKRUN_GT CHECKRUN_GE CHECKRUN_NEAR CHECKRUN_EXPECT_EQ CHECKRUN_EXPECT_NE CHECKRUN_EXPECT_LT
  CHECKRUN_EXPECT_LE CHECKRUN_EXPECT_GT CHECKRUN_EXPECT_GE CHECKRUN_EXPECT_NEAR CHECKRUN_THROWS
  CHECKRUN_THROWS_WITH CHECKRUN_THROWS_ANY CHECKRUN_NO_THROW CHECKRUN_STATIC)
set(checks CHECKRUN_CHECK CHECKRUN_CASES)

# check_bare(<compiler> <flags>)
function(check_bare compiler flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  foreach(level 17 23)
    set(compile ${compiler} ${flags} -std=c++${level} -fsyntax-only -Wall -Wextra -Werror
      -I ${PREFIX}/include -x c++ ${source})
    run_or_fail("${compiler} C++${level}: compiling every macro written out" ${compile})
    foreach(kind step check)
      string(TOUPPER ${kind} upper)
      foreach(macro IN LISTS ${kind}s)
        execute_process(COMMAND ${compile} -DBARE_${upper}=${macro}
          RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(status EQUAL 0)
          message(FATAL_ERROR "${compiler} C++${level}: a bare `${macro};` compiles")
        endif()
        if(NOT err MATCHES "bare_steps\\.cpp:${${kind}_line}:[0-9]+: ")
          message(FATAL_ERROR
            "${compiler} C++${level}: a bare `${macro};` fails, but not at its line:\n${err}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

check_bare(${CXX_COMPILER} "${CXX_FLAGS}")
find_program(clang NAMES clang++-19)
if(clang)
  check_bare(${clang} "")
else()
  message(STATUS "clang: skipped, clang++-19 is not installed")
endif()
