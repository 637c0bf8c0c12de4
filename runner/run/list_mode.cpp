// Listing the selected checks.
#include "runner/run/list_mode.hpp"

#include <optional>
#include <vector>

#include "runner/report/report_writer.hpp"
#include "runner/report/run_tally.hpp"
#include "runner/report/writer_factory.hpp"
#include "runner/run/log_file.hpp"
#include "runner/run/run_plan.hpp"

namespace checkrun {

// Passes each planned check to the writer and then to the log, counting as it goes. The counts
// reach the writer only in end_listing. An error on the way returns at once, so end_listing is
// then not called.
IoResult list_checks(const RunnerOptions& options, std::span<const CheckDescriptor> registry,
                     OutputSink& sink) {
  const auto writer = make_list_writer(options.format, sink);

  // Opened before begin_listing, so a log that cannot be created ends the call before the listing
  // starts.
  std::optional<LogFile> log;
  if (options.logfile) {
    auto created = LogFile::create(*options.logfile);
    if (!created) return std::unexpected(std::move(created.error()));
    log.emplace(std::move(*created));
  }

  if (auto r = writer->begin_listing(); !r) return r;
  ListCounts counts;
  constexpr std::string_view KIND = "test";
  // A listing is never sharded nor shuffled.
  for (const CheckDescriptor& check : plan_run(options, registry, PlanSettings{}).checks) {
    ++counts.checks;
    // Ignored checks count in both: three checks, one ignored, add 3 to checks and 1 to ignored.
    if (check.ignore) ++counts.ignored;
    if (auto r = writer->check_listed(check, KIND); !r) return r;
    if (log) {
      if (auto r = log->write_line(listing_log_line(KIND, check)); !r) return r;
    }
  }
  return writer->end_listing(counts);
}

}  // namespace checkrun
