# The installed package moves: a copy of the prefix somewhere else, with the original out of
# reach, builds and runs the example as the original does.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

set(moved ${WORK_DIR}/moved/elsewhere/prefix)
file(REMOVE_RECURSE ${WORK_DIR}/moved)
file(MAKE_DIRECTORY ${WORK_DIR}/moved/elsewhere)
file(COPY ${PREFIX}/ DESTINATION ${moved})
set(original ${PREFIX})
set(PREFIX ${moved})

set(binary ${WORK_DIR}/moved/example)
build_against_package(${SOURCE_DIR}/examples ${binary})
execute_process(COMMAND ${binary}/example_checks --test-threads 1 --show-output
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("exit status" "${status}" "0")
expect_equal("standard error" "${err}" "")
string(REGEX REPLACE "finished in [0-9]+\\.[0-9][0-9]s" "finished in <time>s" out "${out}")
file(READ ${CMAKE_CURRENT_LIST_DIR}/example_output.txt expected)
expect_equal("standard output" "${out}" "${expected}")

# Nothing the build of the example was given points into the original prefix.
file(GLOB_RECURSE generated ${binary}/CMakeFiles/example_checks.dir/*.txt
  ${binary}/CMakeFiles/example_checks.dir/*.make)
foreach(file IN LISTS generated)
  file(READ ${file} content)
  string(FIND "${content}" "${original}/" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${file} points into the original prefix")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR}/moved)
