# Builds a program of checks with tags against the installed package and shows, byte for byte,
# a run of `@slow`, of `@slow parse`, of `--skip @net`, the JSON listing with its "tags" members,
# and that ctest sees each check's tags as its labels beside the call's own, so `ctest -L slow`
# runs exactly the checks tagged slow.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

set(binary ${WORK_DIR}/tags_program)
build_against_package(${CMAKE_CURRENT_LIST_DIR}/tags_program ${binary})
set(program ${binary}/tags_checks)

macro(masked variable)
  string(REGEX REPLACE "finished in [0-9]+\\.[0-9][0-9]s" "finished in <time>s" ${variable}
    "${${variable}}")
endmacro()

# run(<label> <expected report> <args...>): the pretty report of one worker, exit status 0.
function(run label expected)
  execute_process(COMMAND ${program} --test-threads 1 ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  masked(out)
  expect_equal("status of ${label}" "${status}" "0")
  expect_equal("standard error of ${label}" "${err}" "")
  expect_equal("report of ${label}" "${out}" "${expected}")
endfunction()

run("@slow" "
running 4 tests
test tags::fetch_remote ... ok
test tags::parse_large_file ... ok
test tags::sizes::huge ... ok
test tags::sizes::small ... ok

test result: ok. 4 passed; 0 failed; 0 ignored; 0 measured; 3 filtered out; finished in <time>s

" @slow)

# A tag filter and a name filter select the checks either selects.
run("@slow parse" "
running 5 tests
test tags::fetch_remote ... ok
test tags::parse_header ... ok
test tags::parse_large_file ... ok
test tags::sizes::huge ... ok
test tags::sizes::small ... ok

test result: ok. 5 passed; 0 failed; 0 ignored; 0 measured; 2 filtered out; finished in <time>s

" @slow parse)

run("--skip @net" "
running 4 tests
test tags::parse_header ... ok
test tags::parse_large_file ... ok
test tags::sizes::huge ... ok
test tags::sizes::small ... ok

test result: ok. 4 passed; 0 failed; 0 ignored; 0 measured; 3 filtered out; finished in <time>s

" --skip @net)

# --exact changes name filters only: `@net` still selects by tag.
run("--exact @net tags::parse_header" "
running 4 tests
test tags::fetch_later ... ignored
test tags::fetch_remote ... ok
test tags::parse_header ... ok
test tags::resolve ... ok

test result: ok. 3 passed; 0 failed; 1 ignored; 0 measured; 3 filtered out; finished in <time>s

" --exact @net tags::parse_header)

execute_process(COMMAND ${program} --list --format json
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("status of the JSON listing" "${status}" "0")
expect_equal("standard error of the JSON listing" "${err}" "")
expect_equal("JSON listing" "${out}" [==[{ "type": "suite", "event": "discovery" }
{ "type": "test", "event": "discovered", "name": "tags::fetch_later", "ignore": true, "ignore_message": "no network here", "source_path": "tags.cpp", "start_line": 13, "start_col": 1, "end_line": 13, "end_col": 28, "tags": ["net"] }
{ "type": "test", "event": "discovered", "name": "tags::fetch_remote", "ignore": false, "ignore_message": "", "source_path": "tags.cpp", "start_line": 11, "start_col": 1, "end_line": 11, "end_col": 29, "tags": ["slow", "net"] }
{ "type": "test", "event": "discovered", "name": "tags::parse_header", "ignore": false, "ignore_message": "", "source_path": "tags.cpp", "start_line": 7, "start_col": 1, "end_line": 7, "end_col": 29 }
{ "type": "test", "event": "discovered", "name": "tags::parse_large_file", "ignore": false, "ignore_message": "", "source_path": "tags.cpp", "start_line": 9, "start_col": 1, "end_line": 9, "end_col": 33, "tags": ["slow"] }
{ "type": "test", "event": "discovered", "name": "tags::resolve", "ignore": false, "ignore_message": "", "source_path": "tags.cpp", "start_line": 15, "start_col": 1, "end_line": 15, "end_col": 24, "tags": ["net"] }
{ "type": "test", "event": "discovered", "name": "tags::sizes::huge", "ignore": false, "ignore_message": "", "source_path": "tags.cpp", "start_line": 22, "start_col": 1, "end_line": 22, "end_col": 34, "tags": ["slow", "table_2"] }
{ "type": "test", "event": "discovered", "name": "tags::sizes::small", "ignore": false, "ignore_message": "", "source_path": "tags.cpp", "start_line": 22, "start_col": 1, "end_line": 22, "end_col": 34, "tags": ["slow", "table_2"] }
{ "type": "suite", "event": "completed", "tests": 7, "benchmarks": 0, "total": 7, "ignored": 1 }
]==])

# Each test's labels: the call's own and its check's tags (ctest shows them sorted).
execute_process(COMMAND ${CTEST_COMMAND} --test-dir ${binary} --show-only=json-v1
  RESULT_VARIABLE status OUTPUT_VARIABLE json ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest --show-only (${status}):\n${json}${err}")
endif()
string(JSON count LENGTH "${json}" tests)
expect_equal("number of tests" "${count}" "7")
set(seen "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${json}" tests ${i} name)
  set(labels "")
  set(timeout "")
  string(JSON properties LENGTH "${json}" tests ${i} properties)
  math(EXPR properties "${properties} - 1")
  foreach(p RANGE ${properties})
    string(JSON key GET "${json}" tests ${i} properties ${p} name)
    if(key STREQUAL "LABELS")
      string(JSON labels_json GET "${json}" tests ${i} properties ${p} value)
      string(JSON n LENGTH "${labels_json}")
      math(EXPR n "${n} - 1")
      foreach(l RANGE ${n})
        string(JSON label GET "${labels_json}" ${l})
        string(APPEND labels "<${label}>")
      endforeach()
    elseif(key STREQUAL "TIMEOUT")
      string(JSON timeout GET "${json}" tests ${i} properties ${p} value)
    endif()
  endforeach()
  expect_equal("timeout of ${name}" "${timeout}" "20.0")
  string(APPEND seen "${name} ${labels}\n")
endforeach()
expect_equal("labels of the tests" "${seen}" "tags/tags::fetch_later <net><pkg>
tags/tags::fetch_remote <net><pkg><slow>
tags/tags::parse_header <pkg>
tags/tags::parse_large_file <pkg><slow>
tags/tags::resolve <net><pkg>
tags/tags::sizes::huge <pkg><slow><table_2>
tags/tags::sizes::small <pkg><slow><table_2>
")

# ctest -L slow runs the four checks tagged slow, and no other.
execute_process(COMMAND ${CTEST_COMMAND} --test-dir ${binary} -L slow
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "100% tests passed, 0 tests failed out of 4\n")
  message(FATAL_ERROR "ctest -L slow (${status}):\n${out}${err}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^ ]+" ran "${out}")
list(TRANSFORM ran REPLACE "Test +#[0-9]+: " "")
list(SORT ran)
expect_equal("tests of ctest -L slow" "${ran}"
  "tags/tags::fetch_remote;tags/tags::parse_large_file;tags/tags::sizes::huge;tags/tags::sizes::small")
# -L net: the ignored one is a disabled test among them.
execute_process(COMMAND ${CTEST_COMMAND} --test-dir ${binary} -L net
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "100% tests passed, 0 tests failed out of 2\n"
   OR NOT out MATCHES "tags/tags::fetch_later [^\n]*Disabled")
  message(FATAL_ERROR "ctest -L net (${status}):\n${out}${err}")
endif()

file(REMOVE_RECURSE ${binary})
