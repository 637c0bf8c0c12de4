// Handling a check's result: its log line, its report and its count.
#include "runner/run/result_handler.hpp"

#include <utility>

namespace checkrun {

IoResult ResultHandler::handle(CompletedCheck&& result) {
  if (log_ != nullptr) {
    if (auto r = log_->write_line(result_log_line(*result.descriptor, result.outcome, result.time));
        !r) {
      return r;
    }
  }
  if (auto r = writer_.check_finished(*result.descriptor, result.outcome, result.time,
                                      result.captured, tally_);
      !r) {
    return r;
  }
  tally_.count(std::move(result));
  return {};
}

}  // namespace checkrun
