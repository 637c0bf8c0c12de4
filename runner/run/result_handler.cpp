// Handling a check's result: its log line, its report and its count.
#include "runner/run/result_handler.hpp"

#include <utility>

namespace checkrun {

IoResult ResultHandler::handle(CompletedCheck&& result) {
  IoResult handled;
  if (log_ != nullptr)
    handled = log_->write_line(result_log_line(*result.descriptor, result.outcome, result.time));
  if (handled) {
    handled = writer_.check_finished(*result.descriptor, result.outcome, result.time,
                                     result.captured, tally_);
  }
  // Counted whatever the writes gave: a report file is still finished from the tally.
  tally_.count(std::move(result));
  return handled;
}

}  // namespace checkrun
