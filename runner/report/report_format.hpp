// The report formats a run can write.
#ifndef RUNNER_REPORT_REPORT_FORMAT_HPP
#define RUNNER_REPORT_REPORT_FORMAT_HPP

namespace checkrun {

enum class ReportFormat { Pretty, Terse, Json, Junit };

}  // namespace checkrun

#endif
