// Output of threads that a check starts lands in the check's captured output, however the thread
// was started, and so does what a check prints through the C library's stdout and stderr;
// capture_threads_main.cpp is the program, run as a child process.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/normalise.hpp"

namespace {

// Times and thread ids masked; positions are kept.
std::string plain_normalise(const std::string& text) {
  return testsupport::normalise(
      text, {.times = true, .thread_ids = true, .positions_after = std::nullopt});
}

using testsupport::ChildResult;

ChildResult run(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
  env.insert(env.begin(), "SCENERY_CHECK_UNSTABLE=1");
  return testsupport::run_program(CAPTURE_THREADS_PROGRAM, "capture_threads", args, env);
}

void expect_success(const ChildResult& r) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 0) << r.err;
}

// The volatile parts: the pretty summary's time and the JSON suite's exec_time (a number that
// runs to the closing " }").
std::string normalise(const std::string& text) {
  std::string out = plain_normalise(text);
  const std::string key = R"("exec_time": )";
  if (const auto at = out.find(key); at != std::string::npos) {
    const auto value = at + key.size();
    out.replace(value, out.find(' ', value) - value, "X");
  }
  return out;
}

const std::string PRETTY =
    "\nrunning 5 tests\n"
    "test threads::async ... ok\n"
    "test threads::grandchild ... ok\n"
    "test threads::jthread ... ok\n"
    "test threads::raw_pthread ... ok\n"
    "test threads::std_thread ... ok\n"
    "\nsuccesses:\n\n"
    "---- threads::async stdout ----\nfrom std::async\n\n"
    "---- threads::grandchild stdout ----\nfrom a child thread\nfrom a grandchild thread\n\n"
    "---- threads::jthread stdout ----\nfrom a std::jthread\n\n"
    "---- threads::raw_pthread stdout ----\nfrom pthread_create\n\n"
    "---- threads::std_thread stdout ----\nfrom a std::thread\n\n"
    "\nsuccesses:\n"
    "    threads::async\n"
    "    threads::grandchild\n"
    "    threads::jthread\n"
    "    threads::raw_pthread\n"
    "    threads::std_thread\n"
    "\ntest result: ok. 5 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
    "finished in X.XXs\n\n";

std::string json_started(const std::string& name) {
  return R"({ "type": "test", "event": "started", "name": "threads::)" + name + "\" }\n";
}

std::string json_ok(const std::string& name, const std::string& out) {
  return R"({ "type": "test", "name": "threads::)" + name + R"(", "event": "ok", "stdout": ")" +
         out + "\" }\n";
}

const std::string JSON =
    "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 5 }\n" + json_started("async") +
    json_ok("async", "from std::async\\n") + json_started("grandchild") +
    json_ok("grandchild", "from a child thread\\nfrom a grandchild thread\\n") +
    json_started("jthread") + json_ok("jthread", "from a std::jthread\\n") +
    json_started("raw_pthread") + json_ok("raw_pthread", "from pthread_create\\n") +
    json_started("std_thread") + json_ok("std_thread", "from a std::thread\\n") +
    "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 5, \"failed\": 0, \"ignored\": 0, "
    "\"measured\": 0, \"filtered_out\": 0, \"exec_time\": X }\n";

// The output text is written as CDATA sections, each line end as a character reference.
std::string junit_case(const std::string& name, const std::string& system_out) {
  return R"(<testcase classname="unknown" name="threads::)" + name + R"(" time="0"><system-out>)" +
         system_out + "</system-out></testcase>";
}

const std::string JUNIT =
    R"(<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="test" package="test" )"
    R"(id="0" errors="0" failures="0" tests="5" skipped="0" >)" +
    junit_case("async", "<![CDATA[from std::async]]>&#xA;<![CDATA[]]>") +
    junit_case("grandchild",
               "<![CDATA[from a child thread]]>&#xA;<![CDATA[from a grandchild thread]]>&#xA;"
               "<![CDATA[]]>") +
    junit_case("jthread", "<![CDATA[from a std::jthread]]>&#xA;<![CDATA[]]>") +
    junit_case("raw_pthread", "<![CDATA[from pthread_create]]>&#xA;<![CDATA[]]>") +
    junit_case("std_thread", "<![CDATA[from a std::thread]]>&#xA;<![CDATA[]]>") +
    "<system-out/><system-err/></testsuite></testsuites>\n";

struct FormatCase {
  std::string format;
  std::string out;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.format; }

class CapturedThreads : public testing::TestWithParam<FormatCase> {};

// Each check prints only from a thread it started (the raw pthread_create one to standard
// error): every line sits in its own check's output, and nothing reaches the streams directly.
TEST_P(CapturedThreads, LandInTheirChecksOutput) {
  const ChildResult r = run({"-Zunstable-options", "--format", GetParam().format, "--test-threads",
                             "1", "--show-output"});
  expect_success(r);
  EXPECT_EQ(normalise(r.out), GetParam().out);
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Formats, CapturedThreads,
                         testing::Values(FormatCase{"pretty", PRETTY}, FormatCase{"json", JSON},
                                         FormatCase{"junit", JUNIT}),
                         [](const auto& param_info) { return param_info.param.format; });

// Checks running at once each get their own threads' output, not a neighbour's.
TEST(CapturedThreadsConcurrently, KeepToTheirOwnCheck) {
  const ChildResult r =
      run({"-Zunstable-options", "--format", "json", "--test-threads", "5", "--show-output"});
  expect_success(r);
  std::vector<std::string> finished;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(R"("event": "ok", "stdout")") != std::string::npos)
      finished.push_back(line + "\n");
  }
  std::sort(finished.begin(), finished.end());
  EXPECT_EQ(finished,
            (std::vector<std::string>{
                json_ok("async", "from std::async\\n"),
                json_ok("grandchild", "from a child thread\\nfrom a grandchild thread\\n"),
                json_ok("jthread", "from a std::jthread\\n"),
                json_ok("raw_pthread", "from pthread_create\\n"),
                json_ok("std_thread", "from a std::thread\\n"),
            }));
  EXPECT_EQ(r.err, "");
}

// With capture off the threads print straight to the streams, where the check is reported.
TEST(UncapturedThreads, PrintToTheStreams) {
  const ChildResult r = run({"--nocapture", "--test-threads", "1"});
  expect_success(r);
  EXPECT_EQ(plain_normalise(r.out),
            "\nrunning 5 tests\n"
            "test threads::async ... from std::async\nok\n"
            "test threads::grandchild ... from a child thread\nfrom a grandchild thread\nok\n"
            "test threads::jthread ... from a std::jthread\nok\n"
            "test threads::raw_pthread ... ok\n"
            "test threads::std_thread ... from a std::thread\nok\n"
            "\ntest result: ok. 5 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in X.XXs\n\n");
  EXPECT_EQ(r.err, "from pthread_create\n");
}

// A thread that main starts before the run, outside any check, prints to standard output.
TEST(MainThreadStarts, AThreadThatPrintsUncaptured) {
  const ChildResult r =
      run({"--test-threads", "1", "--show-output", "std_thread"}, {"MAIN_THREAD_PRINTS=1"});
  expect_success(r);
  EXPECT_EQ(plain_normalise(r.out),
            "from a thread of main\n"
            "\nrunning 1 test\n"
            "test threads::std_thread ... ok\n"
            "\nsuccesses:\n\n"
            "---- threads::std_thread stdout ----\nfrom a std::thread\n\n"
            "\nsuccesses:\n    threads::std_thread\n"
            "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 4 filtered out; "
            "finished in X.XXs\n\n");
  EXPECT_EQ(r.err, "");
}

// A thread that a check leaves running prints into that check's output, which is reported
// already, and never into the output of the check that runs next.
TEST(ThreadOutlivingItsCheck, PrintsNothingIntoTheNextCheck) {
  const ChildResult r = run({"--test-threads", "1", "--show-output"}, {"OUTLIVES=1"});
  expect_success(r);
  EXPECT_EQ(plain_normalise(r.out),
            "\nrunning 2 tests\n"
            "test outlives::a_leaves_a_thread ... ok\n"
            "test outlives::b_runs_after_it ... ok\n"
            "\nsuccesses:\n\n"
            "---- outlives::b_runs_after_it stdout ----\nthe next check's own line\n\n"
            "\nsuccesses:\n"
            "    outlives::a_leaves_a_thread\n"
            "    outlives::b_runs_after_it\n"
            "\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in X.XXs\n\n");
  EXPECT_EQ(r.err, "");
}

// The checks that print through the C library's streams (C_STDIO=1).
ChildResult run_stdio(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
  env.insert(env.begin(), "C_STDIO=1");
  return run(args, env);
}

// What stdio::interleaved prints, in its order, to both streams; the direct write to descriptor 1
// is not part of it.
const std::string INTERLEAVED =
    "printf 1\nstd::cout 2\nputs 3\nfprintf(stdout) 4\ncheckrun::print 5\nfputs, putchar 6\n"
    "fprintf(stderr) 7\nstd::cerr 8\nfwrite 9\nperror 10: No such file or directory\n";

// printf, puts, fputs, putchar, fwrite and fprintf to either stream land in the check's output in
// program order with std::cout and checkrun::print, from a thread the check starts too, and a
// line left in a buffer the check gave stdout is written out when the check ends. Only the
// direct write reaches standard output, while its check runs.
TEST(CapturedCStdio, LandsInTheChecksOutputInOrder) {
  const ChildResult r = run_stdio({"--test-threads", "1", "--show-output"});
  expect_success(r);
  EXPECT_EQ(plain_normalise(r.out),
            "\nrunning 3 tests\n"
            "test stdio::interleaved ... write(1) 11\nok\n"
            "test stdio::started_thread ... ok\n"
            "test stdio::with_a_buffer ... ok\n"
            "\nsuccesses:\n\n"
            "---- stdio::interleaved stdout ----\n" +
                INTERLEAVED +
                "\n---- stdio::started_thread stdout ----\n"
                "printf from a started thread\nfprintf(stderr) from a started thread\n"
                "puts after the join\n"
                "\n---- stdio::with_a_buffer stdout ----\nheld in a buffer\n\n"
                "\nsuccesses:\n"
                "    stdio::interleaved\n"
                "    stdio::started_thread\n"
                "    stdio::with_a_buffer\n"
                "\ntest result: ok. 3 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
                "finished in X.XXs\n\n");
  EXPECT_EQ(r.err, "");
}

// Checks running at once each get what they print through the C streams, not a neighbour's (the
// check that leaves stdout buffered is left out: its buffer would be everyone's).
TEST(CapturedCStdioConcurrently, KeepsToItsOwnCheck) {
  const ChildResult r = run_stdio({"-Zunstable-options", "--format", "json", "--test-threads", "2",
                                   "--show-output", "--skip", "with_a_buffer"});
  expect_success(r);
  std::vector<std::string> finished;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(R"("event": "ok", "stdout")") != std::string::npos)
      finished.push_back(line + "\n");
  }
  std::sort(finished.begin(), finished.end());
  const auto ok = [](const std::string& name, const std::string& out) {
    return R"({ "type": "test", "name": "stdio::)" + name + R"(", "event": "ok", "stdout": ")" +
           out + "\" }\n";
  };
  std::string interleaved;
  for (const char c : INTERLEAVED)
    interleaved += c == '\n' ? std::string("\\n") : std::string(1, c);
  EXPECT_EQ(finished, (std::vector<std::string>{
                          ok("interleaved", interleaved),
                          ok("started_thread",
                             "printf from a started thread\\nfprintf(stderr) from a started "
                             "thread\\nputs after the join\\n"),
                      }));
  EXPECT_EQ(r.err, "");
}

// With capture off the C streams write to the descriptors at once, each line where the check
// printed it, and the buffered line before the check's result.
TEST(UncapturedCStdio, GoesToTheDescriptors) {
  const ChildResult r = run_stdio({"--nocapture", "--test-threads", "1"});
  expect_success(r);
  EXPECT_EQ(plain_normalise(r.out),
            "\nrunning 3 tests\n"
            "test stdio::interleaved ... printf 1\nstd::cout 2\nputs 3\nfprintf(stdout) 4\n"
            "checkrun::print 5\nfputs, putchar 6\nfwrite 9\nwrite(1) 11\nok\n"
            "test stdio::started_thread ... printf from a started thread\nputs after the join\nok\n"
            "test stdio::with_a_buffer ... held in a buffer\nok\n"
            "\ntest result: ok. 3 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in X.XXs\n\n");
  EXPECT_EQ(r.err,
            "fprintf(stderr) 7\nstd::cerr 8\nperror 10: No such file or directory\n"
            "fprintf(stderr) from a started thread\n");
}

// What main printed with printf before the run comes out before the report, not when the process
// ends; what it prints after the run still reaches standard output when the process exits.
TEST(MainPrintfs, AroundTheRun) {
  const ChildResult r =
      run_stdio({"--test-threads", "1", "--exact", "stdio::started_thread"}, {"MAIN_PRINTFS=1"});
  expect_success(r);
  EXPECT_EQ(plain_normalise(r.out),
            "printf of main before the run\n"
            "\nrunning 1 test\n"
            "test stdio::started_thread ... ok\n"
            "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 2 filtered out; "
            "finished in X.XXs\n\n"
            "printf of main after the run\n");
  EXPECT_EQ(r.err, "");
}

// A stream that the program put in place of stdout before the run keeps what the checks print to
// it; the check's capture gets the rest.
TEST(ProgramsOwnStdout, IsLeftAlone) {
  const ChildResult r = run_stdio(
      {"--test-threads", "1", "--show-output", "--exact", "stdio::interleaved"}, {"OWN_STDOUT=1"});
  expect_success(r);
  EXPECT_EQ(plain_normalise(r.out),
            "\nrunning 1 test\n"
            "test stdio::interleaved ... write(1) 11\nok\n"
            "\nsuccesses:\n\n"
            "---- stdio::interleaved stdout ----\n"
            "std::cout 2\ncheckrun::print 5\nfprintf(stderr) 7\nstd::cerr 8\n"
            "perror 10: No such file or directory\n\n"
            "\nsuccesses:\n    stdio::interleaved\n"
            "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 2 filtered out; "
            "finished in X.XXs\n\n"
            "own stream:\nprintf 1\nputs 3\nfprintf(stdout) 4\nfputs, putchar 6\nfwrite 9\n");
  EXPECT_EQ(r.err, "");
}

// A check that aborts with its line still in the buffer it gave stdout: the report is finished,
// the line goes out as the process ends by the signal, and the process does not wait for the
// lock of direct writes that the report holds.
TEST(CStdioOfACrashedCheck, GoesOutAsTheProcessEnds) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer builds leave abort() to end the process at once";
#endif
  const ChildResult r =
      run_stdio({"--test-threads", "1", "stdio::with_a_buffer"}, {"ABORT_WITH_A_BUFFER=1"});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, SIGABRT);
  EXPECT_EQ(plain_normalise(r.out),
            "\nrunning 1 test\n"
            "test stdio::with_a_buffer ... FAILED\n"
            "\nfailures:\n\n"
            "---- stdio::with_a_buffer stdout ----\nnote: received signal SIGABRT (6, Aborted)\n"
            "\nfailures:\n    stdio::with_a_buffer\n"
            "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 2 filtered out; "
            "finished in X.XXs\n\n"
            "held in a buffer\n");
  EXPECT_EQ(plain_normalise(r.err),
            "\nthread 'stdio::with_a_buffer' (TID) failed at "
            "tests/programs/capture_threads_main.cpp:0:0:\n"
            "received signal SIGABRT (6, Aborted)\n"
            "note: run with `SCENERY_BACKTRACE=1` environment variable to display a backtrace\n");
}

}  // namespace
