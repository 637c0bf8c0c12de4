# Builds a program of checks with fixtures against the installed package and shows each report
# of it byte for byte: each check's set-up and tear-down print, so the captured output shows that
# every check and every run of a body with sections has a fixture of its own and that the
# tear-down runs after a failing body too; set-ups that fail, throw and skip, and a tear-down that
# fails (also while the body's failure unwinds) without ending the process.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

set(binary ${WORK_DIR}/fixture_program)
build_against_package(${CMAKE_CURRENT_LIST_DIR}/fixture_program ${binary})
set(program ${binary}/fixture_checks)

# masked(<variable>): thread ids, columns (which some compilers do not give) and times made
# constant.
macro(masked variable)
  string(REGEX REPLACE "' \\([0-9]+\\) failed" "' (TID) failed" ${variable} "${${variable}}")
  string(REGEX REPLACE "(fixtures\\.cpp:[0-9]+:)[0-9]+:" "\\1C:" ${variable} "${${variable}}")
  string(REGEX REPLACE "finished in [0-9]+\\.[0-9][0-9]s" "finished in <time>s" ${variable}
    "${${variable}}")
  string(REGEX REPLACE "\"exec_time\": [0-9.e-]+ }" "\"exec_time\": <time> }" ${variable}
    "${${variable}}")
  string(REGEX REPLACE "time=\"[0-9.]+\"" "time=\"<time>\"" ${variable} "${${variable}}")
endmacro()

# Pretty, one worker, with the output of the checks that pass.
execute_process(COMMAND ${program} --test-threads 1 --show-output
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
masked(out)
expect_equal("status of the pretty run" "${status}" "101")
expect_equal("standard error of the pretty run" "${err}" "")
expect_equal("pretty report" "${out}" [==[

running 10 tests
test ring::body_fails ... FAILED
test ring::both_fail ... FAILED
test ring::grows ... ok
test ring::mended ... ignored
test ring::sections ... ok
test ring::set_up_fails ... FAILED
test ring::set_up_skips ... ignored, no ring device
test ring::set_up_throws ... FAILED
test ring::starts_with_two ... ok
test ring::tear_down_fails ... FAILED

successes:

---- ring::grows stdout ----
set up
torn down with 3

---- ring::sections stdout ----
set up
body with 2
torn down with 4
set up
body with 2
torn down with 4

---- ring::starts_with_two stdout ----
set up
torn down with 2


successes:
    ring::grows
    ring::sections
    ring::starts_with_two

failures:

---- ring::body_fails stdout ----
set up

thread 'ring::body_fails' (TID) failed at fixtures.cpp:58:C:
assertion `left == right` failed
  left: 0
 right: 2
note: run with `CHECKRUN_BACKTRACE=1` environment variable to display a backtrace
torn down with 0

---- ring::both_fail stdout ----

thread 'ring::both_fail' (TID) failed at fixtures.cpp:78:C:
assertion failed: left_over == 0

thread 'ring::both_fail' (TID) failed at fixtures.cpp:38:C:
assertion `left == right` failed
  left: 1
 right: 0
the tear-down goes on

---- ring::set_up_fails stdout ----

thread 'ring::set_up_fails' (TID) failed at fixtures.cpp:24:C:
assertion failed: false: no ring

---- ring::set_up_throws stdout ----

thread 'ring::set_up_throws' (TID) failed at fixtures.cpp:71:C:
check threw an exception of type `std::runtime_error`: no memory for the ring

---- ring::tear_down_fails stdout ----
body

thread 'ring::tear_down_fails' (TID) failed at fixtures.cpp:38:C:
assertion `left == right` failed
  left: 1
 right: 0
the tear-down goes on


failures:
    ring::body_fails
    ring::both_fail
    ring::set_up_fails
    ring::set_up_throws
    ring::tear_down_fails

test result: FAILED. 3 passed; 5 failed; 2 ignored; 0 measured; 0 filtered out; finished in <time>s

]==])

# Checks of one fixture at once on several workers share nothing through it.
foreach(run RANGE 1 5)
  execute_process(COMMAND ${program} --test-threads 4 ring::grows ring::starts_with_two
    ring::sections RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect_equal("status with several workers, run ${run}" "${status}" "0")
endforeach()

# JSON: set-ups that fail, skip and throw, a failing tear-down.
execute_process(COMMAND ${program} --test-threads 1 --format json ring::set_up ring::tear_down_fails
  ring::starts RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
masked(out)
expect_equal("status of the json run" "${status}" "101")
expect_equal("standard error of the json run" "${err}" "")
expect_equal("json report" "${out}" [==[
{ "type": "suite", "event": "started", "test_count": 5 }
{ "type": "test", "event": "started", "name": "ring::set_up_fails" }
{ "type": "test", "name": "ring::set_up_fails", "event": "failed", "stdout": "\nthread 'ring::set_up_fails' (TID) failed at fixtures.cpp:24:C:\nassertion failed: false: no ring\nnote: run with `CHECKRUN_BACKTRACE=1` environment variable to display a backtrace\n" }
{ "type": "test", "event": "started", "name": "ring::set_up_skips" }
{ "type": "test", "name": "ring::set_up_skips", "event": "ignored", "message": "no ring device" }
{ "type": "test", "event": "started", "name": "ring::set_up_throws" }
{ "type": "test", "name": "ring::set_up_throws", "event": "failed", "stdout": "\nthread 'ring::set_up_throws' (TID) failed at fixtures.cpp:71:C:\ncheck threw an exception of type `std::runtime_error`: no memory for the ring\n" }
{ "type": "test", "event": "started", "name": "ring::starts_with_two" }
{ "type": "test", "name": "ring::starts_with_two", "event": "ok" }
{ "type": "test", "event": "started", "name": "ring::tear_down_fails" }
{ "type": "test", "name": "ring::tear_down_fails", "event": "failed", "stdout": "body\n\nthread 'ring::tear_down_fails' (TID) failed at fixtures.cpp:38:C:\nassertion `left == right` failed\n  left: 1\n right: 0\nthe tear-down goes on\n" }
{ "type": "suite", "event": "failed", "passed": 1, "failed": 3, "ignored": 1, "measured": 0, "filtered_out": 5, "exec_time": <time> }
]==])

# JUnit: a fixture check is of the unit kind unless its options say integration.
execute_process(COMMAND ${program} --test-threads 1 --format junit ring::set_up_throws ring::starts
  ring::both RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
masked(out)
expect_equal("status of the junit run" "${status}" "101")
expect_equal("standard error of the junit run" "${err}" "")
expect_equal("junit report" "${out}" [==[
<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="test" package="test" id="0" errors="0" failures="2" tests="3" skipped="0" ><testcase classname="ring" name="both_fail" time="<time>"><failure type="assert"/><system-out><![CDATA[]]>&#xA;<![CDATA[thread 'ring::both_fail' (TID) failed at fixtures.cpp:78:C:]]>&#xA;<![CDATA[assertion failed: left_over == 0]]>&#xA;<![CDATA[note: run with `CHECKRUN_BACKTRACE=1` environment variable to display a backtrace]]>&#xA;&#xA;<![CDATA[thread 'ring::both_fail' (TID) failed at fixtures.cpp:38:C:]]>&#xA;<![CDATA[assertion `left == right` failed]]>&#xA;<![CDATA[  left: 1]]>&#xA;<![CDATA[ right: 0]]>&#xA;<![CDATA[the tear-down goes on]]>&#xA;<![CDATA[]]></system-out></testcase><testcase classname="ring" name="set_up_throws" time="<time>"><failure type="assert"/><system-out><![CDATA[]]>&#xA;<![CDATA[thread 'ring::set_up_throws' (TID) failed at fixtures.cpp:71:C:]]>&#xA;<![CDATA[check threw an exception of type `std::runtime_error`: no memory for the ring]]>&#xA;<![CDATA[]]></system-out></testcase><testcase classname="integration" name="ring::starts_with_two" time="<time>"/><system-out/><system-err/></testsuite></testsuites>
]==])
