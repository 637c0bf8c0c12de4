# Builds a program of checks with sections against the installed package and runs it: the body
# runs once per innermost section (the captured output shows each run's path), a failing section
# leaves the others running, and its failure text names its section path, in the pretty and the
# JSON report alike.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

set(binary ${WORK_DIR}/sections_program)
build_against_package(${CMAKE_CURRENT_LIST_DIR}/sections_program ${binary})
set(program ${binary}/section_checks)

# mask(<variable>): the thread ids and durations of a report, which change from run to run.
macro(mask variable)
  string(REGEX REPLACE "' \\([0-9]+\\) failed" "' (TID) failed" ${variable} "${${variable}}")
  string(REGEX REPLACE "finished in [0-9]+\\.[0-9][0-9]s" "finished in <time>s" ${variable}
    "${${variable}}")
  string(REGEX REPLACE "\"exec_time\": [0-9.e-]+" "\"exec_time\": <time>" ${variable}
    "${${variable}}")
endmacro()

execute_process(COMMAND ${program} --test-threads 1
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("pretty: exit status" "${status}" "101")
expect_equal("pretty: standard error" "${err}" "")
mask(out)
expect_equal("pretty report" "${out}" "
running 3 tests
test ring::fills::one ... ok
test ring::fills::three ... ok
test ring::sections ... FAILED

failures:

---- ring::sections stdout ----
set up
push
drops_oldest
set up
push
keeps_size

thread 'ring::sections' (TID) failed at sections.cpp:50:0:
assertion `left == right` failed: a full ring keeps its size
  left: 2
 right: 3
in section push / keeps_size
note: run with `CHECKRUN_BACKTRACE=1` environment variable to display a backtrace
set up
clear


failures:
    ring::sections

test result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; finished in <time>s

")

execute_process(COMMAND ${program} --test-threads 1 --format json --exact ring::sections
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("json: exit status" "${status}" "101")
expect_equal("json: standard error" "${err}" "")
mask(out)
expect_equal("json report" "${out}" [=[{ "type": "suite", "event": "started", "test_count": 1 }
{ "type": "test", "event": "started", "name": "ring::sections" }
{ "type": "test", "name": "ring::sections", "event": "failed", "stdout": "set up\npush\ndrops_oldest\nset up\npush\nkeeps_size\n\nthread 'ring::sections' (TID) failed at sections.cpp:50:0:\nassertion `left == right` failed: a full ring keeps its size\n  left: 2\n right: 3\nin section push / keeps_size\nnote: run with `CHECKRUN_BACKTRACE=1` environment variable to display a backtrace\nset up\nclear\n" }
{ "type": "suite", "event": "failed", "passed": 0, "failed": 1, "ignored": 0, "measured": 0, "filtered_out": 2, "exec_time": <time> }
]=])

file(REMOVE_RECURSE ${binary})
