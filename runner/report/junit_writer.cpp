// The JUnit XML report writer.
#include "runner/report/junit_writer.hpp"

#include "lib/text.hpp"
#include "runner/report/text_decode.hpp"
#include "runner/report/xml_text.hpp"

namespace checkrun {

namespace {

constexpr std::string_view DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::string output_text(std::string_view captured) {
  return cdata_wrap(decode_utf8_lossy(captured));
}

}  // namespace

std::pair<std::string, std::string> junit_names(const CheckDescriptor& check) {
  const std::string_view name = check.name;
  switch (check.kind) {
    case CheckKind::Unit: {
      const std::size_t cut = name.rfind("::");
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
  std::string doc = "<testsuites>";
  doc += "<testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"" +
         std::to_string(tally.failed) + "\" tests=\"" + std::to_string(tally.total) +
         "\" skipped=\"" + std::to_string(tally.ignored) + "\" >";

  for (const CompletedCheck& record : tally.results) {
    if (record.outcome.kind == Kind::Ignored) continue;
    const auto [class_name, name] = junit_names(*record.descriptor);
    // Times are measured only while time reporting is on; the document then shows 0.
    const std::string time = shortest_seconds(record.time.value_or(CheckTime{}).duration);
    doc += "<testcase classname=\"" + xml_attribute_text(class_name) + "\" name=\"" +
           xml_attribute_text(name) + "\" time=\"" + time + "\"";
    switch (record.outcome.kind) {
      case Kind::Passed:
        if (record.captured.empty() || !show_output_) {
          doc += "/>";
        } else {
          doc += "><system-out>" + output_text(record.captured) + "</system-out></testcase>";
        }
        break;
      case Kind::Failed:
      case Kind::FailedWithMessage:
        doc += ">";
        if (record.outcome.kind == Kind::Failed) {
          doc += "<failure type=\"assert\"/>";
        } else {
          doc += "<failure message=\"" + xml_attribute_text(record.outcome.message) +
                 "\" type=\"assert\"/>";
        }
        if (!record.captured.empty()) {
          doc += "<system-out>" + output_text(record.captured) + "</system-out>";
        }
        doc += "</testcase>";
        break;
      case Kind::TimeLimitExceeded: doc += "><failure type=\"timeout\"/></testcase>"; break;
      case Kind::Ignored: break;
    }
  }
  doc += "<system-out/><system-err/></testsuite></testsuites>\n";
  if (auto r = sink_.write(doc); !r) return std::unexpected(r.error());
  finished_ = true;
  return tally.failed == 0;
}

}  // namespace checkrun
