// Handing each event of a run to two writers.
#include "runner/report/tee_writer.hpp"

#include <utility>

namespace checkrun {

namespace {

// The first of two results that failed, else success.
IoResult first_failure(IoResult first, IoResult second) {
  if (!first) return first;
  return second;
}

}  // namespace

IoResult TeeWriter::begin_run(std::uint64_t count, std::optional<std::uint64_t> seed) {
  IoResult first = first_.begin_run(count, seed);
  return first_failure(std::move(first), second_.begin_run(count, seed));
}

IoResult TeeWriter::check_started(const CheckDescriptor& check) {
  IoResult first = first_.check_started(check);
  return first_failure(std::move(first), second_.check_started(check));
}

IoResult TeeWriter::check_running_long(const CheckDescriptor& check) {
  IoResult first = first_.check_running_long(check);
  return first_failure(std::move(first), second_.check_running_long(check));
}

IoResult TeeWriter::crash_output(std::string_view captured) {
  IoResult first = first_.crash_output(captured);
  return first_failure(std::move(first), second_.crash_output(captured));
}

IoResult TeeWriter::check_finished(const CheckDescriptor& check, const CheckOutcome& outcome,
                                   std::optional<CheckTime> time, std::string_view captured,
                                   const RunTally& tally) {
  IoResult first = first_.check_finished(check, outcome, time, captured, tally);
  return first_failure(std::move(first),
                       second_.check_finished(check, outcome, time, captured, tally));
}

std::expected<bool, IoError> TeeWriter::end_run(const RunTally& tally) {
  auto succeeded = first_.end_run(tally);
  auto other = second_.end_run(tally);
  if (!succeeded) return succeeded;
  if (!other) return std::unexpected(std::move(other.error()));
  return succeeded;
}

IoResult TeeWriter::end_stopped_run(const RunTally& tally) {
  // A document without a single result would read as a run that failed nothing: none is
  // finished, and the build system writes its own.
  if (tally.results.empty()) return {};
  if (auto other = second_.end_run(tally); !other) return std::unexpected(std::move(other.error()));
  return {};
}

}  // namespace checkrun
