# Builds a program of checks against the installed package whose checks skip while they run (in
# their bodies, in a function they call, on a thread they start, in a hand-written registry's
# check) and shows each report of them byte for byte: the pretty lines with one worker and with
# several, the JSON events, the log lines and the JUnit document. A skip after a failing step
# that let the check go on leaves the check failed.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

set(binary ${WORK_DIR}/skip_program)
build_against_package(${CMAKE_CURRENT_LIST_DIR}/skip_program ${binary})
set(program ${binary}/skip_checks)

# masked(<variable>): thread ids, the failing step's column and the run's times made constant.
macro(masked variable)
  string(REGEX REPLACE "' \\([0-9]+\\) failed" "' (TID) failed" ${variable} "${${variable}}")
  string(REGEX REPLACE "skips\\.cpp:31:[0-9]+:" "skips.cpp:31:C:" ${variable} "${${variable}}")
  string(REGEX REPLACE "finished in [0-9]+\\.[0-9][0-9]s" "finished in <time>s" ${variable}
    "${${variable}}")
  string(REGEX REPLACE "\"exec_time\": [0-9.e-]+ }" "\"exec_time\": <time> }" ${variable}
    "${${variable}}")
endmacro()

set(failure_text [==[
thread 'skips::after_a_failure' (TID) failed at skips.cpp:31:C:
assertion `left == right` failed
  left: 2
 right: 3
note: run with `CHECKRUN_BACKTRACE=1` environment variable to display a backtrace
]==])

# Pretty, one worker.
execute_process(COMMAND ${program} --test-threads 1
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
masked(out)
expect_equal("status of the pretty run" "${status}" "101")
expect_equal("standard error of the pretty run" "${err}" "")
expect_equal("pretty report" "${out}" "
running 6 tests
test hand::skips ... ignored, skipped by hand
test skips::after_a_failure ... FAILED
test skips::in_a_helper ... ignored, no device at /dev/ring0
test skips::in_the_body ... ignored, no network
test skips::on_a_thread ... ignored, no second core
test skips::passes ... ok

failures:

---- skips::after_a_failure stdout ----

${failure_text}

failures:
    skips::after_a_failure

test result: FAILED. 1 passed; 1 failed; 4 ignored; 0 measured; 0 filtered out; finished in <time>s

")

# Pretty, several workers: each line whole, in the order the checks end.
foreach(run RANGE 1 5)
  execute_process(COMMAND ${program} --test-threads 4
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect_equal("status with several workers" "${status}" "101")
  foreach(line
      "test hand::skips ... ignored, skipped by hand\n"
      "test skips::after_a_failure ... FAILED\n"
      "test skips::in_a_helper ... ignored, no device at /dev/ring0\n"
      "test skips::in_the_body ... ignored, no network\n"
      "test skips::on_a_thread ... ignored, no second core\n"
      "test skips::passes ... ok\n"
      "test result: FAILED. 1 passed; 1 failed; 4 ignored; 0 measured; 0 filtered out;")
    string(FIND "${out}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "several workers, run ${run}: no line `${line}` in\n${out}")
    endif()
  endforeach()
endforeach()

# JSON and the log file, one run.
set(log ${binary}/skips.log)
execute_process(COMMAND ${program} --test-threads 1 --format json --logfile ${log}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
masked(out)
expect_equal("status of the JSON run" "${status}" "101")
expect_equal("JSON events" "${out}" [==[{ "type": "suite", "event": "started", "test_count": 6 }
{ "type": "test", "event": "started", "name": "hand::skips" }
{ "type": "test", "name": "hand::skips", "event": "ignored", "message": "skipped by hand" }
{ "type": "test", "event": "started", "name": "skips::after_a_failure" }
{ "type": "test", "name": "skips::after_a_failure", "event": "failed", "stdout": "\nthread 'skips::after_a_failure' (TID) failed at skips.cpp:31:C:\nassertion `left == right` failed\n  left: 2\n right: 3\nnote: run with `CHECKRUN_BACKTRACE=1` environment variable to display a backtrace\n" }
{ "type": "test", "event": "started", "name": "skips::in_a_helper" }
{ "type": "test", "name": "skips::in_a_helper", "event": "ignored", "stdout": "probing /dev/ring0\n", "message": "no device at /dev/ring0" }
{ "type": "test", "event": "started", "name": "skips::in_the_body" }
{ "type": "test", "name": "skips::in_the_body", "event": "ignored", "message": "no network" }
{ "type": "test", "event": "started", "name": "skips::on_a_thread" }
{ "type": "test", "name": "skips::on_a_thread", "event": "ignored", "message": "no second core" }
{ "type": "test", "event": "started", "name": "skips::passes" }
{ "type": "test", "name": "skips::passes", "event": "ok" }
{ "type": "suite", "event": "failed", "passed": 1, "failed": 1, "ignored": 4, "measured": 0, "filtered_out": 0, "exec_time": <time> }
]==])
file(READ ${log} log_lines)
expect_equal("log lines" "${log_lines}" [==[ignored: skipped by hand hand::skips
failed skips::after_a_failure
ignored: no device at /dev/ring0 skips::in_a_helper
ignored: no network skips::in_the_body
ignored: no second core skips::on_a_thread
ok skips::passes
]==])

# JUnit: the skipped checks are counted as skipped and listed as no test case, as every ignored
# check is.
execute_process(COMMAND ${program} --test-threads 1 --format junit
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
masked(out)
expect_equal("status of the JUnit run" "${status}" "101")
expect_equal("standard error of the JUnit run" "${err}" "")
expect_equal("JUnit document" "${out}" [==[<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="test" package="test" id="0" errors="0" failures="1" tests="6" skipped="4" ><testcase classname="skips" name="after_a_failure" time="0"><failure type="assert"/><system-out><![CDATA[]]>&#xA;<![CDATA[thread 'skips::after_a_failure' (TID) failed at skips.cpp:31:C:]]>&#xA;<![CDATA[assertion `left == right` failed]]>&#xA;<![CDATA[  left: 2]]>&#xA;<![CDATA[ right: 3]]>&#xA;<![CDATA[note: run with `CHECKRUN_BACKTRACE=1` environment variable to display a backtrace]]>&#xA;<![CDATA[]]></system-out></testcase><testcase classname="skips" name="passes" time="0"/><system-out/><system-err/></testsuite></testsuites>
]==])

file(REMOVE_RECURSE ${binary})
