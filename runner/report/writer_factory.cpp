// The one place where concrete report writers are chosen.
#include "runner/report/writer_factory.hpp"

#include "runner/report/json_writer.hpp"
#include "runner/report/junit_writer.hpp"
#include "runner/report/pretty_writer.hpp"
#include "runner/report/terse_writer.hpp"

namespace checkrun {

// A format without a case of its own falls through to the pretty writer, here and in
// make_list_writer, so a new format needs a case in both switches.
std::unique_ptr<ReportWriter> make_run_writer(ReportFormat format, OutputSink& sink,
                                              const RunWriterSettings& settings) {
  switch (format) {
    // Breaks out instead of returning, so the return after the switch also covers a value outside
    // the enumerators and a writer always comes back.
    case ReportFormat::Pretty: break;
    case ReportFormat::Terse: return std::make_unique<TerseWriter>(sink, settings);
    case ReportFormat::Json: return std::make_unique<JsonWriter>(sink, settings);
    case ReportFormat::Junit: return std::make_unique<JunitWriter>(sink, settings);
  }
  return std::make_unique<PrettyWriter>(sink, settings);
}

// The same concrete classes serve as listing writers, built here from the sink alone.
std::unique_ptr<ListWriter> make_list_writer(ReportFormat format, OutputSink& sink) {
  switch (format) {
    case ReportFormat::Terse: return std::make_unique<TerseWriter>(sink);
    case ReportFormat::Json: return std::make_unique<JsonWriter>(sink);
    case ReportFormat::Pretty:
    case ReportFormat::Junit: break;  // a junit listing is the pretty one: no XML
  }
  return std::make_unique<PrettyWriter>(sink);
}

}  // namespace checkrun
