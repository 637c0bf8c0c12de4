# Builds a program of typed checks against the installed package and shows each report of it
# byte for byte: one check per type, named by the type as the list spells it (spaces, "::" and an
# alias too), each selected, listed and reported as a check of its own; JUnit gives a unit
# check's type as the name and the rest as the class name.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

set(binary ${WORK_DIR}/typed_program)
build_against_package(${CMAKE_CURRENT_LIST_DIR}/typed_program ${binary})
set(program ${binary}/typed_checks)

# masked(<variable>): thread ids, columns (which some compilers do not give) and times made
# constant.
macro(masked variable)
  string(REGEX REPLACE "' \\([0-9]+\\) failed" "' (TID) failed" ${variable} "${${variable}}")
  string(REGEX REPLACE "(typed\\.cpp:[0-9]+:)[0-9]+:" "\\1C:" ${variable} "${${variable}}")
  string(REGEX REPLACE "finished in [0-9]+\\.[0-9][0-9]s" "finished in <time>s" ${variable}
    "${${variable}}")
  string(REGEX REPLACE "time=\"[0-9.]+\"" "time=\"<time>\"" ${variable} "${${variable}}")
endmacro()

# run(<label> <expected status> <expected output> <arguments...>)
function(run label status_wanted out_wanted)
  execute_process(COMMAND ${program} --test-threads 1 ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  masked(out)
  expect_equal("status of the ${label}" "${status}" "${status_wanted}")
  expect_equal("standard error of the ${label}" "${err}" "")
  expect_equal("${label}" "${out}" "${out_wanted}")
endfunction()

run("pretty report" 101 [==[

running 7 tests
test ring::holds::<Counts> ... ok
test ring::holds::<int> ... ok
test ring::holds::<std::string> ... ok
test ring::is_small::<Wide> ... FAILED
test ring::is_small::<char> ... ok
test ring::is_small::<unsigned long long> ... ok
test ring::later::<unsigned> ... ignored

failures:

---- ring::is_small::<Wide> stdout ----

thread 'ring::is_small::<Wide>' (TID) failed at typed.cpp:39:C:
assertion `left <= right` failed
  left: 16
 right: 8
note: run with `CHECKRUN_BACKTRACE=1` environment variable to display a backtrace


failures:
    ring::is_small::<Wide>

test result: FAILED. 5 passed; 1 failed; 1 ignored; 0 measured; 0 filtered out; finished in <time>s

]==])

run("listing" 0 [==[
ring::holds::<Counts>: test
ring::holds::<int>: test
ring::holds::<std::string>: test
ring::is_small::<Wide>: test
ring::is_small::<char>: test
ring::is_small::<unsigned long long>: test
ring::later::<unsigned>: test

7 tests, 0 benchmarks
]==] --list)

run("filtered run" 0 [==[

running 1 test
test ring::holds::<std::string> ... ok

test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 6 filtered out; finished in <time>s

]==] "std::string>")

run("junit report" 101 [==[
<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="test" package="test" id="0" errors="0" failures="1" tests="7" skipped="1" ><testcase classname="ring::holds" name="&#x3C;Counts&#x3E;" time="<time>"/><testcase classname="ring::holds" name="&#x3C;int&#x3E;" time="<time>"/><testcase classname="ring::holds" name="&#x3C;std::string&#x3E;" time="<time>"/><testcase classname="integration" name="ring::is_small::&#x3C;Wide&#x3E;" time="<time>"><failure type="assert"/><system-out><![CDATA[]]>&#xA;<![CDATA[thread 'ring::is_small::<Wide>' (TID) failed at typed.cpp:39:C:]]>&#xA;<![CDATA[assertion `left <= right` failed]]>&#xA;<![CDATA[  left: 16]]>&#xA;<![CDATA[ right: 8]]>&#xA;<![CDATA[note: run with `CHECKRUN_BACKTRACE=1` environment variable to display a backtrace]]>&#xA;<![CDATA[]]></system-out></testcase><testcase classname="integration" name="ring::is_small::&#x3C;char&#x3E;" time="<time>"/><testcase classname="integration" name="ring::is_small::&#x3C;unsigned long long&#x3E;" time="<time>"/><system-out/><system-err/></testsuite></testsuites>
]==] --format junit)

# CTest discovery: one test per type, named as the check is (an ignored one disabled); the one of
# one type runs alone.
execute_process(COMMAND ${CTEST_COMMAND} --test-dir ${binary} -N
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("status of the discovery" "${status}" "0")
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" discovered "${out}")
list(TRANSFORM discovered REPLACE "^Test +#[0-9]+: " "")
list(JOIN discovered "|" discovered)
expect_equal("discovered tests" "${discovered}" "ring::holds::<Counts>|ring::holds::<int>|\
ring::holds::<std::string>|ring::is_small::<Wide>|ring::is_small::<char>|\
ring::is_small::<unsigned long long>|ring::later::<unsigned> (Disabled)")
execute_process(COMMAND ${CTEST_COMMAND} --test-dir ${binary} -R "unsigned long long"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("status of the CTest run of one type" "${status}" "0")
