// Handing each event of a run to two writers.
#include "runner/report/tee_writer.hpp"

namespace checkrun {

IoResult TeeWriter::begin_run(std::uint64_t count, std::optional<std::uint64_t> seed) {
  if (auto r = first_.begin_run(count, seed); !r) return r;
  return second_.begin_run(count, seed);
}

IoResult TeeWriter::check_started(const CheckDescriptor& check) {
  if (auto r = first_.check_started(check); !r) return r;
  return second_.check_started(check);
}

IoResult TeeWriter::check_running_long(const CheckDescriptor& check) {
  if (auto r = first_.check_running_long(check); !r) return r;
  return second_.check_running_long(check);
}

IoResult TeeWriter::crash_output(std::string_view captured) {
  if (auto r = first_.crash_output(captured); !r) return r;
  return second_.crash_output(captured);
}

IoResult TeeWriter::check_finished(const CheckDescriptor& check, const CheckOutcome& outcome,
                                   std::optional<CheckTime> time, std::string_view captured,
                                   const RunTally& tally) {
  if (auto r = first_.check_finished(check, outcome, time, captured, tally); !r) return r;
  return second_.check_finished(check, outcome, time, captured, tally);
}

std::expected<bool, IoError> TeeWriter::end_run(const RunTally& tally) {
  auto succeeded = first_.end_run(tally);
  if (!succeeded) return succeeded;
  if (auto other = second_.end_run(tally); !other) return std::unexpected(other.error());
  return succeeded;
}

}  // namespace checkrun
