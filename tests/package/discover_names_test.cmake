# Builds discover_names/ against the installed package and checks that ctest sees each check by
# its exact name, runs it alone with the extra arguments, disables the ignored one and fails the
# failing one.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

set(binary ${WORK_DIR}/discover_names)
build_against_package(${CMAKE_CURRENT_LIST_DIR}/discover_names ${binary})

# The names in listing order, one variable each: a CMake list would split or unquote them.
set(name_0 [[odd::a;b]])
set(name_1 [==[odd::bracket]=]]==])
set(name_2 [==[odd::bracket]]]==])
set(name_3 [[odd::dollar${x}]])
set(name_4 [[odd::fails]])
set(name_5 [[odd::ignored]])
set(name_6 [[odd::quote"back\slash]])
set(name_7 [[odd::space name: test]])

execute_process(COMMAND ${CTEST_COMMAND} --test-dir ${binary} --show-only=json-v1
  RESULT_VARIABLE status OUTPUT_VARIABLE json ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest --show-only (${status}):\n${json}${err}")
endif()
string(JSON count LENGTH "${json}" tests)
expect_equal("number of tests" "${count}" "8")
foreach(i RANGE 7)
  string(JSON name GET "${json}" tests ${i} name)
  expect_equal("name of test ${i}" "${name}" "names/${name_${i}}/1")
  set(command "")
  string(JSON last LENGTH "${json}" tests ${i} command)
  math(EXPR last "${last} - 1")
  foreach(arg RANGE ${last})
    string(JSON value GET "${json}" tests ${i} command ${arg})
    string(APPEND command "<${value}>")
  endforeach()
  expect_equal("command of test ${i}" "${command}"
               "<${binary}/names_checks><--exact><${name_${i}}><--test-threads><1>")
  set(disabled OFF)
  set(timeout "")
  set(labels "")
  string(JSON last LENGTH "${json}" tests ${i} properties)
  math(EXPR last "${last} - 1")
  foreach(property RANGE ${last})
    string(JSON key GET "${json}" tests ${i} properties ${property} name)
    if(key STREQUAL "DISABLED")
      string(JSON disabled GET "${json}" tests ${i} properties ${property} value)
    elseif(key STREQUAL "TIMEOUT")
      string(JSON timeout GET "${json}" tests ${i} properties ${property} value)
    elseif(key STREQUAL "LABELS")
      string(JSON labels GET "${json}" tests ${i} properties ${property} value)
    endif()
  endforeach()
  # The PROPERTIES of the call are set on every test.
  expect_equal("timeout of test ${i}" "${timeout}" "5.0")
  expect_equal("labels of test ${i}" "${labels}" "[ \"fast\" ]")
  if(name_${i} STREQUAL "odd::ignored" AND NOT disabled)
    message(FATAL_ERROR "the ignored check is not a disabled test")
  elseif(NOT name_${i} STREQUAL "odd::ignored" AND disabled)
    message(FATAL_ERROR "test ${i} is disabled")
  endif()
endforeach()

# Every test but the failing one passes; the ignored one is not run.
execute_process(COMMAND ${CTEST_COMMAND} --test-dir ${binary} -E fails
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "100% tests passed, 0 tests failed out of 6\n"
   OR NOT out MATCHES "names/odd::ignored/1 [^\n]*Disabled")
  message(FATAL_ERROR "ctest -E fails (${status}):\n${out}${err}")
endif()
# The failing one fails with its failure text, at its position relative to the project.
execute_process(COMMAND ${CTEST_COMMAND} --test-dir ${binary} -R fails --output-on-failure
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT out MATCHES "0% tests passed, 1 tests failed out of 1\n"
   OR NOT out MATCHES "failed at names_main.cpp:14:34:\nassertion `left == right` failed")
  message(FATAL_ERROR "ctest -R fails (${status}):\n${out}${err}")
endif()

file(REMOVE_RECURSE ${binary})
