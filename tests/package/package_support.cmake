# Steps shared by the package tests, run with cmake -P and the variables of CMakeLists.txt.

# run_or_fail(<what> <command...>): runs the command; a non-zero status fails the test with the
# command's output.
function(run_or_fail what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status})\n${out}${err}")
  endif()
endfunction()

# build_against_package(<source dir> <binary dir>): configures the project with nothing but the
# installed prefix to find checkrun in, and builds it.
function(build_against_package source binary)
  file(REMOVE_RECURSE ${binary})
  run_or_fail("configuring ${source}" ${CMAKE_COMMAND} -S ${source} -B ${binary} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
  file(STRINGS ${binary}/CMakeCache.txt found REGEX "^checkrun_DIR:")
  if(NOT found MATCHES "^checkrun_DIR:PATH=${PREFIX}/")
    message(FATAL_ERROR "checkrun was not taken from ${PREFIX}: ${found}")
  endif()
  run_or_fail("building ${source}" ${CMAKE_COMMAND} --build ${binary})
endfunction()

# expect_equal(<what> <actual> <expected>)
function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}:\n--- got ---\n${actual}\n--- expected ---\n${expected}")
  endif()
endfunction()

# build_and_run_example(<binary dir>): builds examples/ against the package, runs it and compares
# its output with example_output.txt.
function(build_and_run_example binary)
  build_against_package(${SOURCE_DIR}/examples ${binary})
  execute_process(COMMAND ${binary}/example_checks --test-threads 1 --show-output
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect_equal("exit status" "${status}" "0")
  expect_equal("standard error" "${err}" "")
  string(REGEX REPLACE "finished in [0-9]+\\.[0-9][0-9]s" "finished in <time>s" out "${out}")
  file(READ ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/example_output.txt expected)
  expect_equal("standard output" "${out}" "${expected}")
endfunction()
