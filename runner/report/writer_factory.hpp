// The one place where concrete report writers are chosen.
#ifndef RUNNER_REPORT_WRITER_FACTORY_HPP
#define RUNNER_REPORT_WRITER_FACTORY_HPP

#include <memory>

#include "runner/base/output_sink.hpp"
#include "runner/report/report_format.hpp"
#include "runner/report/report_writer.hpp"

namespace checkrun {

/// The writer of a run. The sink must outlive the writer.
std::unique_ptr<ReportWriter> make_run_writer(ReportFormat format, OutputSink& sink,
                                              const RunWriterSettings& settings);

/// The writer of a listing: pretty (also for junit), terse or json, never coloured.
std::unique_ptr<ListWriter> make_list_writer(ReportFormat format, OutputSink& sink);

}  // namespace checkrun

#endif
