// Checks that close, reopen and rebuffer the C library's stdout and stderr, or close or reuse
// descriptor 1, beside witnesses that print through every stream and whose results and output
// must stay their own. The witnesses sort after the others, so that with one worker they run
// after the damage is done. The checks on descriptor 1 are for runs of their own
// (`--skip descriptor` leaves them out), and so is the one that puts a stream of its own in
// place of stdout, as checks running beside it would print into that stream.
#define CHECKRUN_MODULE "stdio"
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <iostream>

#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(buffers_stderr_by_line) {
  static char buffer[64];
  std::setvbuf(stderr, buffer, _IOLBF, sizeof buffer);
  std::fprintf(stderr, "stderr given a line buffer\n");
  std::fprintf(stderr, "and a line without its end");
}

CHECKRUN_CHECK(buffers_stdout_on_its_stack) {
  char buffer[BUFSIZ];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  std::printf("stdout given a buffer on the stack\n");
}

CHECKRUN_CHECK(buffers_stdout_with_setbuf) {
  static char buffer[BUFSIZ];
  std::setbuf(stdout, buffer);
  std::printf("stdout given a buffer by setbuf\n");
}

CHECKRUN_CHECK(closes_stderr) {
  std::fprintf(stderr, "before stderr is closed\n");
  std::fclose(stderr);
}

CHECKRUN_CHECK(closes_stdout) {
  std::printf("before stdout is closed\n");
  std::fclose(stdout);
}

CHECKRUN_CHECK(descriptor_1_closed) {
  std::printf("before descriptor 1 is closed\n");
  ::close(STDOUT_FILENO);
}

CHECKRUN_CHECK(descriptor_1_reused) {
  std::printf("before descriptor 1 is reused\n");
  ::close(STDOUT_FILENO);
  // The lowest free descriptor: 1.
  CHECKRUN_EQ(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
}

CHECKRUN_CHECK(reopens_stdout) {
  std::printf("before stdout is reopened\n");
  (void)std::freopen("/dev/null", "w", stdout);
}

// Leaves a stream of its own in place of stdout: the next check prints through the runner's again.
CHECKRUN_CHECK(replaces_stdout) {
  static char* bytes = nullptr;
  static std::size_t size = 0;
  FILE* own = ::open_memstream(&bytes, &size);
  CHECKRUN_TRUE(own != nullptr);
  stdout = own;
  std::printf("into a stream of its own\n");
  std::cout << "std::cout beside a stream of its own" << std::endl;
}

CHECKRUN_CHECK(unbuffers_stdout) {
  std::setbuf(stdout, nullptr);
  std::printf("stdout made unbuffered\n");
}

CHECKRUN_CHECK(witness_fails) {
  std::printf("witness_fails: printf\n");
  std::fputs("witness_fails: fputs to stderr\n", stderr);
  std::cout << "witness_fails: std::cout" << std::endl;
  std::puts("witness_fails: puts");
  CHECKRUN_TRUE(false);
}

CHECKRUN_CHECK(witness_passes) {
  std::printf("witness_passes: printf\n");
  std::fprintf(stderr, "witness_passes: fprintf to stderr\n");
  std::cout << "witness_passes: std::cout" << std::endl;
  std::fwrite("witness_passes: fwrite\n", 1, 23, stdout);
}
