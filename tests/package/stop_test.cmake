# Builds a program of checks against the installed package and ends its runs short: two checks
# crashing at once on two workers (repeated), a crash on a thread a check started, and SIGTERM to
# a run whose check blocks. Every report is finished; the status is the signal's.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

if(CXX_FLAGS MATCHES "-fsanitize")
  message(STATUS "skipped: the runner leaves signals to the sanitizer in this build")
  return()
endif()

set(binary ${WORK_DIR}/stop_program)
build_against_package(${CMAKE_CURRENT_LIST_DIR}/stop_program ${binary})
set(program ${binary}/stop_checks)

# Two crashes at once: both reported, the report finished, the status one of the two signals.
set(finished 0)
foreach(run RANGE 1 20)
  execute_process(COMMAND ${program} --test-threads 2 crash::d
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(out MATCHES "test crash::dereferences_null \\.\\.\\. FAILED\n"
     AND out MATCHES "test crash::divides_by_zero \\.\\.\\. FAILED\n"
     AND out MATCHES "test result: FAILED\\. 0 passed; 2 failed; 0 ignored; 0 measured; 3 filtered out;"
     AND err MATCHES "received signal SIGSEGV" AND err MATCHES "received signal SIGFPE"
     AND status MATCHES "^(Segmentation fault|Floating.point exception)$")
    math(EXPR finished "${finished} + 1")
  else()
    message(FATAL_ERROR "run ${run}: status ${status}\n${out}\n---\n${err}")
  endif()
endforeach()
message(STATUS "two crashes at once: ${finished} of 20 reports finished")

# A crash on a thread the check started is the check's.
execute_process(COMMAND ${program} --test-threads 1 --exact crash::in_a_thread
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("status of the thread's crash" "${status}" "Segmentation fault")
string(REGEX REPLACE "finished in [0-9]+\\.[0-9][0-9]s" "finished in <time>s" out "${out}")
expect_equal("report of the thread's crash" "${out}" "
running 1 test
test crash::in_a_thread ... 
starting a thread
test crash::in_a_thread ... FAILED

failures:

---- crash::in_a_thread stdout ----
starting a thread
note: received signal SIGSEGV (11, Segmentation fault)

failures:
    crash::in_a_thread

test result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 4 filtered out; finished in <time>s

")

# SIGTERM after a second, as a build system's timeout sends it.
execute_process(COMMAND timeout --preserve-status -s TERM 1 ${program} --test-threads 1 blocks::
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("status after SIGTERM" "${status}" "143")
string(REGEX REPLACE "finished in [0-9]+\\.[0-9][0-9]s" "finished in <time>s" out "${out}")
string(REGEX REPLACE "after [0-9]+\\.[0-9] s" "after <time> s" out "${out}")
expect_equal("report after SIGTERM" "${out}" "
running 2 tests
test blocks::passes ... ok
test blocks::waits ... FAILED

failures:

---- blocks::waits stdout ----
waiting
note: interrupted by SIGTERM (15) after <time> s

failures:
    blocks::waits

test result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 3 filtered out; finished in <time>s

")
expect_equal("standard error after SIGTERM" "${err}" "")

file(REMOVE_RECURSE ${binary})
