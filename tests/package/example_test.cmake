# Builds examples/ against the installed package, runs it, and runs its checks through ctest.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

set(binary ${WORK_DIR}/example)
build_and_run_example(${binary})

execute_process(COMMAND ${CTEST_COMMAND} --test-dir ${binary} -R parse_port
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "100% tests passed, 0 tests failed out of 2\n")
  message(FATAL_ERROR "ctest -R parse_port (${status}):\n${out}${err}")
endif()
execute_process(COMMAND ${CTEST_COMMAND} --test-dir ${binary}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "100% tests passed, 0 tests failed out of 4\n")
  message(FATAL_ERROR "ctest (${status}):\n${out}${err}")
endif()

file(REMOVE_RECURSE ${binary})
