// The one place where concrete report writers are chosen.
#include "runner/report/report_writer.hpp"

#include "runner/report/json_writer.hpp"
#include "runner/report/junit_writer.hpp"
#include "runner/report/pretty_writer.hpp"
#include "runner/report/terse_writer.hpp"

namespace checkrun {

// Picks the concrete writer for a report format and returns it behind its interface, so callers
// need not name a concrete class. Each call makes a new writer, which the caller owns and which
// keeps a reference to the given sink, so the sink must outlive it.
std::unique_ptr<ReportWriter> make_run_writer(ReportFormat format, OutputSink& sink, bool color,
                                              bool multi_worker,
                                              std::optional<TimeOptions> time_options) {
  switch (format) {
    case ReportFormat::Pretty:
      return std::make_unique<PrettyWriter>(sink, color, multi_worker, time_options);
    case ReportFormat::Terse: return std::make_unique<TerseWriter>(sink, color, multi_worker);
    case ReportFormat::Json: return std::make_unique<JsonWriter>(sink);
    case ReportFormat::Junit: return std::make_unique<JunitWriter>(sink);
  }
  // Reached only for a value outside the enumerators. With no default label, compilers can warn
  // when a new format lacks a case.
  return std::make_unique<PrettyWriter>(sink, color, multi_worker, time_options);
}

std::unique_ptr<ReportWriter> make_list_writer(ReportFormat format, OutputSink& sink) {
  switch (format) {
    case ReportFormat::Terse: return std::make_unique<TerseWriter>(sink, false, false);
    case ReportFormat::Json: return std::make_unique<JsonWriter>(sink);
    case ReportFormat::Pretty:
    case ReportFormat::Junit: break;  // a junit listing is the pretty one: no XML
  }
  return std::make_unique<PrettyWriter>(sink, false, false, std::nullopt);
}

}  // namespace checkrun
