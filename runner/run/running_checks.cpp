// The current stack of a running check, for the long-running warning and the interrupt report.
#include "runner/run/running_checks.hpp"

#include "runner/check/backtrace.hpp"
#include "runner/worker/stack_snapshot.hpp"

namespace checkrun {

std::string running_stack_text(const RunningCheck& check, const std::string& header) {
  const BacktraceStyle style = backtrace_style();
  if (style == BacktraceStyle::Off) return {};
  std::optional<StackSnapshot> snapshot;
  if (check.worker) snapshot = snapshot_stack(check.worker->thread);
  if (!snapshot) return header + "stack backtrace: not available\n";
  return header + recorded_backtrace(snapshot->pcs, snapshot->interrupted, style);
}

}  // namespace checkrun
