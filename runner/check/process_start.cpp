// Start-up of a check program: what has to hold before the runner's own code runs.
#include "runner/check/process_start.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <checkrun/checkrun.hpp>

#include "lib/utf8.hpp"
#include "runner/check/failure.hpp"
#include "runner/check/process_end.hpp"

namespace checkrun {

namespace {

// A closed standard descriptor would be handed to the next file opened, and output meant for
// standard output or error would land in that file. Parking /dev/null there first prevents it.
void reopen_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is taken, which is `fd` itself as the lower ones are open.
    int opened = -1;
    do {
      opened = ::open("/dev/null", O_RDWR);
    } while (opened == -1 && errno == EINTR);
    if (opened != fd) end_by_abort();
  }
}

// The process the program started as, read before main; a forked child inherits it.
const pid_t program_process = ::getpid();

}  // namespace

bool in_forked_child() noexcept { return ::getpid() != program_process; }

void start_process() {
  reopen_closed_standard_descriptors();
  std::signal(SIGPIPE, SIG_IGN);
  set_current_thread_name("main");
}

std::expected<std::vector<std::string>, std::string> collect_arguments(
    std::span<const char* const> argv) {
  std::vector<std::string> args;
  args.reserve(argv.size());
  for (const char* arg : argv) {
    std::string text = arg == nullptr ? std::string() : std::string(arg);
    if (!is_valid_utf8(text)) return std::unexpected(std::move(text));
    args.push_back(std::move(text));
  }
  return args;
}

std::vector<std::string> utf8_arguments(int argc, const char* const* argv) {
  const std::size_t count = argc > 0 ? static_cast<std::size_t>(argc) : 0;
  auto args = collect_arguments(std::span<const char* const>(argv, count));
  if (!args) {
    fail_main(here(), detail::result_extraction_message(detail::quoted_text(args.error())));
  }
  return std::move(*args);
}

}  // namespace checkrun
