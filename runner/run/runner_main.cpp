// The runner main routine: options, then help, an error, the listing or the console run.
#include "runner/run/runner_main.hpp"

#include <unistd.h>

#include <optional>
#include <string_view>
#include <variant>

#include <checkrun/checkrun.hpp>

#include "runner/base/environment.hpp"
#include "runner/base/file_sink.hpp"
#include "runner/base/output_sink.hpp"
#include "runner/base/pending_file.hpp"
#include "runner/base/settings.hpp"
#include "runner/check/c_stdio_capture.hpp"
#include "runner/check/capture.hpp"
#include "runner/check/failure.hpp"
#include "runner/check/process_end.hpp"
#include "runner/cli/options.hpp"
#include "runner/report/junit_writer.hpp"
#include "runner/report/report_writer.hpp"
#include "runner/report/tee_writer.hpp"
#include "runner/report/writer_factory.hpp"
#include "runner/run/interrupt.hpp"
#include "runner/run/list_mode.hpp"
#include "runner/run/log_file.hpp"
#include "runner/run/schedule.hpp"
#include "runner/run/test_environment.hpp"
#include "runner/run/thread_count.hpp"
#include "runner/terminal/color_sink.hpp"
#include "runner/worker/crash_guard.hpp"

namespace checkrun {

namespace {

void write_stderr(std::string_view text) {
  // Nothing is left to tell the user when standard error itself fails.
  (void)write_all_fd(STDERR_FILENO, text);
}

[[noreturn]] void fail_with_io_error(const IoError& error) {
  write_stderr("error: io error when listing tests: " + error.describe() + "\n");
  end_process(FAILURE_STATUS);
}

// The console run with its writers and log file; the writers, their sinks and the log file are
// gone when this returns, so everything they hold has been handed on.
std::expected<bool, RunError> console_run(const RunnerOptions& options,
                                          std::vector<CheckDescriptor>&& checks,
                                          const HarnessPresets& presets, std::size_t threads,
                                          const TestEnvironment& environment) {
  const bool color = use_color(options.color, !options.nocapture, ::isatty(STDOUT_FILENO) == 1);
  const std::unique_ptr<OutputSink> sink = make_stdout_sink(process_environment_bytes(), color);
  const bool multi_worker = threads > 1;
  const RunWriterSettings writer_settings{color, multi_worker, options.time_options,
                                          options.show_output};
  const std::unique_ptr<ReportWriter> writer =
      make_run_writer(options.format, *sink, writer_settings);

  // The build system's JUnit file gets the document --format junit writes, whatever goes to
  // standard output. It is put at its path only once the document is whole: a run that ends
  // before its report does (killed, or stopped by an error) leaves no file there, and the build
  // system writes one of its own.
  std::optional<PendingFile> junit_file;
  std::optional<JunitWriter> junit;
  std::optional<TeeWriter> both;
  if (environment.junit_file) {
    auto created = PendingFile::create(*environment.junit_file);
    if (!created) return std::unexpected(std::move(created.error()));
    junit_file.emplace(std::move(*created));
    junit.emplace(junit_file->sink(), writer_settings);
    both.emplace(*writer, *junit);
  }

  std::optional<LogFile> log;
  if (options.logfile) {
    auto created = LogFile::create(*options.logfile);
    if (!created) return std::unexpected(std::move(created.error()));
    log.emplace(std::move(*created));
  }

  auto ran =
      run_console(options, std::move(checks), both ? static_cast<ReportWriter&>(*both) : *writer,
                  log ? &*log : nullptr, ScheduleSettings{threads, presets, environment.shard});
  if (junit && junit->finished()) {
    if (auto placed = junit_file->put_in_place(); !placed && ran) {
      return std::unexpected(std::move(placed.error()));
    }
  }
  return ran;
}

}  // namespace

void run_main(const std::vector<std::string>& args, std::vector<CheckDescriptor> checks,
              const HarnessPresets& presets, const RunPresets& run_presets) {
  // Every setting is read here, once, and every bad option or setting ends the process here.
  use_settings_prefix(run_presets.settings_prefix);
  use_format_gate(run_presets.gated_formats);
  const Settings& settings = process_settings();
  ParseOutcome parsed = parse_options(args, settings);

  if (const auto* help = std::get_if<HelpRequested>(&parsed)) {
    // Help ends the process with status 0 even when standard output cannot take the text.
    (void)write_all_fd(STDOUT_FILENO, help->text);
    return;
  }
  if (const auto* error = std::get_if<OptionError>(&parsed)) {
    write_stderr("error: " + error->message + "\n");
    end_process(FAILURE_STATUS);
  }
  if (const auto* failure = std::get_if<SettingFailure>(&parsed))
    fail_main(here(), failure->message);

  RunnerOptions& options = std::get<RunnerOptions>(parsed);
  // No line end: whatever comes next on standard error continues this line.
  if (options.logfile) write_stderr("warning: `--logfile` is deprecated");

  if (options.list) {
    const auto listed = [&] {
      // The list is never coloured.
      const std::unique_ptr<OutputSink> sink = make_stdout_sink(process_environment_bytes(), false);
      return list_checks(options, checks, *sink);
    }();
    if (!listed) fail_with_io_error(listed.error());
    return;
  }

  // The writer and the schedule go by the same count; the variable counts only without the
  // option, and the processor limits are read only when neither is given.
  std::optional<std::size_t> threads_setting;
  if (!options.test_threads) {
    auto setting = thread_setting(settings[Setting::Threads], settings.variable(Setting::Threads));
    if (!setting) fail_main(here(), setting.error());
    threads_setting = *setting;
  }
  const std::size_t threads = thread_count(
      options.test_threads, threads_setting,
      options.test_threads || threads_setting ? std::nullopt : available_parallelism());

  // What a build system's test runner asks for, read before anything runs.
  auto environment = read_test_environment(process_environment());
  if (!environment) {
    write_stderr("error: " + environment.error() + "\n");
    end_process(FAILURE_STATUS);
  }
  if (environment->filter) options.filters.push_back(*environment->filter);
  // Both files only tell the build system something; one that cannot be made changes nothing
  // in the run.
  if (environment->shard_status_file) (void)touch_file(*environment->shard_status_file);
  if (environment->premature_exit_file) (void)touch_file(*environment->premature_exit_file);

  // The hooks are process-wide and go in before any check runs. Without capture no thread has a
  // capture target, so printing goes straight to the streams, as it happens (C's stdout too).
  keep_report_output();
  install_stream_capture();
  install_c_stdio_capture();
  install_terminate_handler();
  install_crash_guard();
  // An interrupt from here on finishes the report before it ends the process.
  install_interrupt_handlers();

  // The run takes the descriptors of the checks it selects; nothing reads them here after it.
  const auto succeeded = console_run(options, std::move(checks), presets, threads, *environment);
  // The report is finished: an interrupt from now on ends the process at once.
  end_interrupt_handling();
  // A crashed check has been reported as far as the report could go; the process ends by its
  // signal, so that the status (and a core dump) tell what happened.
  // So does an interrupted run, whether the interrupt stopped the checks or came after them; a
  // crash comes first.
  // A check that called exit ends it with the failure status instead.
  const std::optional<CrashRecord> crash = crash_record();
  // An exec counts as a call of exit: the program is never replaced.
  const bool exit_called = crash && !crash->exit_call.empty();
  // A check that called std::terminate has its text on standard error and nothing after it, and
  // ends the process by abort as the terminate would have at once.
  if (crash && crash->terminated) end_by_abort();
  if (const int ending = crash ? crash->signal : interrupt_signal(); ending != 0 || exit_called) {
    if (!succeeded) {
      if (const auto* io = std::get_if<IoError>(&succeeded.error()))
        write_stderr("error: io error when listing tests: " + io->describe() + "\n");
    }
    if (exit_called) end_process(FAILURE_STATUS);
    end_by_signal(ending);
  }
  if (!succeeded) {
    if (const auto* failure = std::get_if<RunnerFailure>(&succeeded.error()))
      fail_main(failure->pos, failure->message);
    fail_with_io_error(std::get<IoError>(succeeded.error()));
  }
  // The run ended normally, passed or failed: the marker of a premature exit goes.
  if (environment->premature_exit_file) (void)::unlink(environment->premature_exit_file->c_str());
  if (!*succeeded) end_process(FAILURE_STATUS);
  // A check left a standard stream's lock held: the return from main would wait on it for good
  // where the C library's end locks the streams (under a sanitizer's runtime, say).
  if (!standard_streams_free()) end_process(0);
}

void run_main(const std::vector<std::string>& args, std::vector<CheckDescriptor> checks,
              const RunPresets& presets) {
  run_main(args, std::move(checks), HarnessPresets{}, presets);
}

}  // namespace checkrun
