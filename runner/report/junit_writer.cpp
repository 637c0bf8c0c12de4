// The JUnit XML report writer.
#include "runner/report/junit_writer.hpp"

#include "lib/text.hpp"
#include "runner/report/chunked_text.hpp"
#include "runner/report/xml_text.hpp"

namespace checkrun {

namespace {

// Produces the JUnit document in two writes: the XML declaration when the run begins, and
// everything after it when the run ends. No per-check event is overridden, so the test cases are
// built from the results the tally has gathered by then, in completion order. Names pass through
// junit_names and then attribute escaping, and captured bytes pass through output_text. A failed
// write is returned to the caller.
constexpr std::string_view DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// A check's output as system-out, wrapped as it goes out.
void append_output(ChunkedText& doc, std::string_view captured) {
  doc.append("<system-out>");
  cdata_wrap_to(captured, doc);
  doc.append("</system-out>");
}

// Where a unit check's name parts into class name and name: at its last "::", or, when the name
// ends in a type of a typed check ("ring::holds::<std::string>"), at the "::" before that type,
// whose own "::"s do not cut it.
std::size_t unit_name_cut(std::string_view name) {
  if (!name.empty() && name.back() == '>') {
    int depth = 0;
    for (std::size_t i = name.size(); i-- > 0;) {
      if (name[i] == '>') ++depth;
      if (name[i] == '<' && --depth == 0) {
        if (i >= 2 && name.substr(i - 2, 2) == "::") return i - 2;
        break;
      }
    }
  }
  return name.rfind("::");
}

}  // namespace

std::pair<std::string, std::string> junit_names(const CheckDescriptor& check) {
  const std::string_view name = check.name;
  switch (check.kind) {
    case CheckKind::Unit: {
      const std::size_t cut = unit_name_cut(name);
      if (cut == std::string_view::npos) return {"root", std::string(name)};
      return {std::string(name.substr(0, cut)), std::string(name.substr(cut + 2))};
    }
    case CheckKind::Integration: return {"integration", std::string(name)};
    case CheckKind::Documentation: {
      const std::size_t cut = name.find(" - ");
      if (cut == std::string_view::npos) return {"documentation", std::string(trim(name))};
      return {std::string(trim(name.substr(0, cut))), std::string(trim(name.substr(cut + 3)))};
    }
    case CheckKind::Unknown: break;
  }
  return {"unknown", std::string(name)};
}

JunitWriter::JunitWriter(OutputSink& sink, const RunWriterSettings& settings)
    : sink_(sink), show_output_(settings.show_output) {}

IoResult JunitWriter::begin_run(std::uint64_t /*count*/, std::optional<std::uint64_t> /*seed*/) {
  IoResult written = sink_.write(DECLARATION);
  if (!written) lost_ = written.error();
  return written;
}

std::expected<bool, IoError> JunitWriter::end_run(const RunTally& tally) {
  using Kind = CheckOutcome::Kind;
  // A document whose start was lost is never finished.
  if (lost_) return std::unexpected(*lost_);
  // The document is put together in a buffer of bounded size: one write when it fits, else
  // writes of the bound as it is made, so that the output the tally holds is never held twice.
  std::string buffer;
  ChunkedText doc(buffer, sink_);
  doc.append(
      "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"");
  doc.append(std::to_string(tally.failed));
  doc.append("\" tests=\"");
  doc.append(std::to_string(tally.total));
  doc.append("\" skipped=\"");
  doc.append(std::to_string(tally.ignored));
  doc.append("\" >");

  for (const CompletedCheck& record : tally.results) {
    if (record.outcome.kind == Kind::Ignored) continue;
    const auto [class_name, name] = junit_names(*record.descriptor);
    // Times are measured only while time reporting is on; the document then shows 0.
    doc.append("<testcase classname=\"");
    doc.append(xml_attribute_text(class_name));
    doc.append("\" name=\"");
    doc.append(xml_attribute_text(name));
    doc.append("\" time=\"");
    doc.append(shortest_seconds(record.time.value_or(CheckTime{}).duration));
    doc.push_back('"');
    switch (record.outcome.kind) {
      case Kind::Passed:
        if (record.captured.empty() || !show_output_) {
          doc.append("/>");
        } else {
          doc.push_back('>');
          append_output(doc, record.captured);
          doc.append("</testcase>");
        }
        break;
      case Kind::Failed:
      case Kind::FailedWithMessage:
        doc.push_back('>');
        if (record.outcome.kind == Kind::Failed) {
          doc.append("<failure type=\"assert\"/>");
        } else {
          doc.append("<failure message=\"");
          doc.append(xml_attribute_text(record.outcome.message));
          doc.append("\" type=\"assert\"/>");
        }
        if (!record.captured.empty()) append_output(doc, record.captured);
        doc.append("</testcase>");
        break;
      case Kind::TimeLimitExceeded: doc.append("><failure type=\"timeout\"/></testcase>"); break;
      case Kind::Ignored: break;
    }
  }
  doc.append("<system-out/><system-err/></testsuite></testsuites>\n");
  if (auto r = doc.finish(); !r) return std::unexpected(r.error());
  finished_ = true;
  return tally.failed == 0;
}

}  // namespace checkrun
