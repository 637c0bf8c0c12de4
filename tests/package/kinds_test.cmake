# Builds kinds/ against the installed package: a CHECKRUN_CHECK is of the unit kind unless it says
# checkrun::integration, so the time limits of its kind apply to it and JUnit names it by its kind.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

set(binary ${WORK_DIR}/kinds)
build_against_package(${CMAKE_CURRENT_LIST_DIR}/kinds ${binary})
set(program ${binary}/kinds_checks)

# JUnit: a unit check under its module and function, an integration check under "integration".
execute_process(COMMAND ${program} --format junit --test-threads 1
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("junit status" "${status}" "0")
expect_equal("junit standard error" "${err}" "")
string(REGEX REPLACE "time=\"[0-9.]+\"" "time=\"T\"" out "${out}")
expect_equal("junit report" "${out}" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\
<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"0\" \
tests=\"6\" skipped=\"2\" ><testcase classname=\"ring::sections\" name=\"clear_empties\" \
time=\"T\"/><testcase classname=\"ring::sections::sizes\" name=\"0\" time=\"T\"/>\
<testcase classname=\"ring::sections\" name=\"waits_a_while\" time=\"T\"/>\
<testcase classname=\"integration\" name=\"soak::full_cycle\" time=\"T\"/>\
<system-out/><system-err/></testsuite></testsuites>
")

# --ensure-time: the unit limit fails the unit check of 40 ms; the integration check of as long
# passes under its own limit.
execute_process(COMMAND ${CMAKE_COMMAND} -E env CHECKRUN_CHECK_UNSTABLE=1
    CHECKRUN_CHECK_TIME_UNIT=10,20 CHECKRUN_CHECK_TIME_INTEGRATION=1000,2000
    ${program} -Z unstable-options --ensure-time --test-threads 1
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("ensure-time status" "${status}" "101")
expect_equal("ensure-time standard error" "${err}" "")
string(REGEX REPLACE "[0-9]+\\.[0-9][0-9][0-9]s" "<time>s" out "${out}")
string(REGEX REPLACE "finished in [0-9]+\\.[0-9][0-9]s" "finished in <time>s" out "${out}")
expect_equal("ensure-time report" "${out}" "
running 6 tests
test ring::sections::clear_empties ... ok <<time>s>
test ring::sections::sizes::0 ... ok <<time>s>
test ring::sections::waits_a_while ... FAILED (time limit exceeded) <<time>s>
test soak::full_cycle ... ok <<time>s>
test soak::needs_net ... ignored
test soak::needs_rig ... ignored

failures (time limit exceeded):

failures (time limit exceeded):
    ring::sections::waits_a_while

test result: FAILED. 3 passed; 1 failed; 2 ignored; 0 measured; 0 filtered out; \
finished in <time>s

")

file(REMOVE_RECURSE ${binary})
