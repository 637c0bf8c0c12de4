// Pieces the pretty and terse reports share: the run header, sections and the result line.
#ifndef RUNNER_REPORT_CONSOLE_TEXT_HPP
#define RUNNER_REPORT_CONSOLE_TEXT_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "runner/base/io_error.hpp"
#include "runner/base/output_sink.hpp"
#include "runner/report/run_tally.hpp"

namespace checkrun {

/// "\nrunning 16 tests\n", "running 1 test", with " (shuffle seed: 42)" when seeded. Pure.
std::string run_header(std::uint64_t count, std::optional<std::uint64_t> seed);

/// "test NAME has been running for over 60 seconds\n". Pure.
std::string running_long_line(const CheckDescriptor& check);

/// "NAME: KIND\n", the line of a listed check. Pure.
std::string listed_line(const CheckDescriptor& check, std::string_view kind);

/// A titled section: the header, the "---- NAME stdout ----" blocks of the entries that
/// captured something (as lossily decoded text; a failure with a message shows the captured
/// bytes followed by "note: MESSAGE"), the header again, then the names sorted by their bytes,
/// each on its own indented line.
IoResult write_section(OutputSink& sink, const std::vector<const CompletedCheck*>& entries,
                       std::string_view title);

/// "\ntest result: ok. 1 passed; ... filtered out; finished in 0.00s\n\n", the verdict word
/// coloured; the time part only when the tally has a suite time.
IoResult write_result_line(OutputSink& sink, bool color, const RunTally& tally);

}  // namespace checkrun

#endif
