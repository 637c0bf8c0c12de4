# Builds header_checks/ against the installed package: the checks of a header that two source
# files include register once, named after the header's stem; a source file's own check of one of
# their names still stops the program before anything runs.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

set(binary ${WORK_DIR}/header_checks)
build_against_package(${CMAKE_CURRENT_LIST_DIR}/header_checks ${binary})

execute_process(COMMAND ${binary}/header_checks --list
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("list status" "${status}" "0")
expect_equal("list standard error" "${err}" "")
expect_equal("list" "${out}" "parser::reads: test
ring::wraps: test
shared_checks::capacity_one: test
shared_checks::sizes::large: test
shared_checks::sizes::small: test

5 tests, 0 benchmarks
")

execute_process(COMMAND ${binary}/header_checks --test-threads 1
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("run status" "${status}" "0")
string(REGEX REPLACE "finished in [0-9]+\\.[0-9][0-9]s" "finished in <time>s" out "${out}")
expect_equal("run" "${out}" "
running 5 tests
test parser::reads ... ok
test ring::wraps ... ok
test shared_checks::capacity_one ... ok
test shared_checks::sizes::large ... ok
test shared_checks::sizes::small ... ok

test result: ok. 5 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in <time>s

")

execute_process(COMMAND ${binary}/header_twin --list
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("twin status" "${status}" "101")
expect_equal("twin standard output" "${out}" "")
if(NOT err MATCHES "\ntwo checks are named `shared_checks::capacity_one`: one at shared_checks\\.hpp:7:1, one at twin\\.cpp:5:1\n")
  message(FATAL_ERROR "twin standard error:\n${err}")
endif()

file(REMOVE_RECURSE ${binary})
