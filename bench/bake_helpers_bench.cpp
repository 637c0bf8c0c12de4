// Timing of the hot bake helpers against plain standard-library baselines.
//
// Float texts and placement lines run over the same one million 32-bit floats (placements take
// their eight floats from that set), so the ratios between the benchmarks of a group are fair:
//   format_f32_six_sig / to_chars(fixed, 6)      target at most 1.2
//   write_placement_line / to_chars line baseline target at most 1.5
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "src/bin/scenery-bake/landblock.hpp"
#include "src/bin/scenery-bake/placement.hpp"
#include "src/bin/scenery-bake/summary.hpp"

namespace {

// Times the scenery helpers with Google Benchmark and sets float texts and placement lines beside
// standard-library baselines. The float and placement sets are built once, on first use, from a
// fixed seed and are then only read, so the benchmarks that compare with each other walk the same
// values in the same order. Before any timing, main runs a comparison of helper lines with
// baseline lines, which aborts on a difference and also leaves both input sets built.
constexpr std::size_t COUNT = 1'000'000;

/// Floats as a bake meets them: positions within a landblock and a little beyond, quaternion
/// components, scales, and some exact zeros and negative zeros.
const std::vector<float>& floats() {
  // A function-local static runs this lambda on the first call and keeps the result for the
  // process, so the returned reference stays valid and later calls cost next to nothing.
  static const std::vector<float> values = [] {
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> position(-200.0f, 400.0f), unit(-1.0f, 1.0f),
        scale(0.25f, 4.0f);
    std::vector<float> out(COUNT);
    for (std::size_t i = 0; i < COUNT; ++i) {
      // The slot i % 8 matches the order in which a placement takes its floats: 0 to 2 are x, y,
      // z, 3 to 6 the quaternion and 7 the scale. Changing it means changing placements() too.
      switch (i % 8) {
        case 0:
        case 1:
        case 2: out[i] = position(random); break;
        case 7: out[i] = scale(random); break;
        // About one value in five is a zero, half of them negative, so the sign handling of zero
        // is part of the measured work.
        default: out[i] = random() % 5 == 0 ? (random() % 2 ? 0.0f : -0.0f) : unit(random);
      }
    }
    return out;
  }();
  return values;
}

const std::vector<scenery::Placement>& placements() {
  static const std::vector<scenery::Placement> values = [] {
    const std::vector<float>& f = floats();
    std::vector<scenery::Placement> out(COUNT);
    for (std::size_t i = 0; i < COUNT; ++i) {
      // Placement i starts at float 8i, wrapped. COUNT is a multiple of 8, so the wrap keeps each
      // field on its own kind of value: placement 125000 starts at 1000000 % 1000000 = 0, an x
      // again.
      const auto at = [&](std::size_t k) { return f[(i * 8 + k) % COUNT]; };
      // Values are given by position and must follow the field order of Placement. The cell pair
      // walks an 8 by 8 grid, x fastest: i = 13 gives x 5 and y 1.
      out[i] = {static_cast<std::uint32_t>(0x01000000u + i),
                at(0),
                at(1),
                at(2),
                at(3),
                at(4),
                at(5),
                at(6),
                at(7),
                static_cast<std::uint32_t>(i % 8),
                static_cast<std::uint32_t>(i / 8 % 8),
                static_cast<std::uint32_t>(i % 300)};
    }
    return out;
  }();
  return values;
}

void BM_FormatF32SixSig(benchmark::State& state) {
  // Fetched ahead of the loop, so that building the set can't fall into the measured time.
  const std::vector<float>& f = floats();
  std::size_t i = 0;
  for (auto _ : state) {
    // The string is made and destroyed inside the loop, so its whole lifetime counts towards the
    // result.
    std::string text = scenery::format_f32_six_sig(f[i]);
    benchmark::DoNotOptimize(text.data());
    if (++i == COUNT) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ToCharsFixed6(benchmark::State& state) {
  const std::vector<float>& f = floats();
  std::size_t i = 0;
  for (auto _ : state) {
    char buf[64];
    // Unlike the helper, this keeps the sign of a negative zero and writes -0.000000. The longest
    // texts here, such as -199.999999, have 11 characters, so the buffer never runs out.
    auto result = std::to_chars(buf, buf + sizeof buf, f[i], std::chars_format::fixed, 6);
    benchmark::DoNotOptimize(result.ptr);
    // Together with the escaped pointer this makes the compiler treat the buffer as read, so it
    // can't drop the writes.
    benchmark::ClobberMemory();
    if (++i == COUNT) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SnprintfFixed6(benchmark::State& state) {
  const std::vector<float>& f = floats();
  std::size_t i = 0;
  for (auto _ : state) {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(f[i]));
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
    if (++i == COUNT) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_WritePlacementLine(benchmark::State& state) {
  const std::vector<scenery::Placement>& p = placements();
  std::string out;
  out.reserve(512);
  scenery::BufferByteSink sink(out);
  std::size_t i = 0;
  for (auto _ : state) {
    // Without this the string would gain a line per iteration, and the benchmark would measure its
    // growth.
    out.clear();
    auto written = scenery::write_placement_line(sink, p[i]);
    benchmark::DoNotOptimize(written);
    benchmark::DoNotOptimize(out.data());
    if (++i == COUNT) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items = lines");
}

/// The same line formed with std::to_chars in one stack buffer, then appended at once.
void to_chars_line(std::string& out, const scenery::Placement& p) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  // put writes without a bounds check, so a line must fit. Names, punctuation and the id take 124
  // characters; with the bench's floats and small integers the line stays below 300.
  std::array<char, 512> buf;
  char* at = buf.data();
  char* const end = buf.data() + buf.size();
  const auto put = [&](std::string_view s) {
    for (char c : s) *at++ = c;
  };
  const auto put_float = [&](float v) {
    // The comparison is true for -0.0f as well, which is how a negative zero loses its sign. A
    // tiny negative such as -0.0000001f is not equal to zero and still gives -0.000000.
    at = std::to_chars(at, end, v == 0.0f ? 0.0f : v, std::chars_format::fixed, 6).ptr;
  };
  put("{\"obj_id\":\"0x");
  // Takes four bits at a time from the top, which keeps leading zeros: 0x0100000A gives 0100000A.
  // shift must stay signed, as the loop ends when it reaches -4.
  for (int shift = 28; shift >= 0; shift -= 4) *at++ = DIGITS[(p.obj_id >> shift) & 0xFu];
  put("\",\"x\":");
  put_float(p.x);
  put(",\"y\":");
  put_float(p.y);
  put(",\"z\":");
  put_float(p.z);
  put(",\"qw\":");
  put_float(p.qw);
  put(",\"qx\":");
  put_float(p.qx);
  put(",\"qy\":");
  put_float(p.qy);
  put(",\"qz\":");
  put_float(p.qz);
  put(",\"scale\":");
  put_float(p.scale);
  put(",\"source_cell_x\":");
  // Each call returns the end of what it wrote, which becomes the next write position.
  at = std::to_chars(at, end, p.source_cell_x).ptr;
  put(",\"source_cell_y\":");
  at = std::to_chars(at, end, p.source_cell_y).ptr;
  put(",\"source_obj_idx\":");
  at = std::to_chars(at, end, p.source_obj_idx).ptr;
  put("}\n");
  out.append(buf.data(), static_cast<std::size_t>(at - buf.data()));
}

void BM_ToCharsLineBaseline(benchmark::State& state) {
  const std::vector<scenery::Placement>& p = placements();
  std::string out;
  out.reserve(512);
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    to_chars_line(out, p[i]);
    benchmark::DoNotOptimize(out.data());
    if (++i == COUNT) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items = lines");
}

void BM_ParseFullRectangle(benchmark::State& state) {
  for (auto _ : state) {
    auto keys = scenery::parse_landblock_spec("0x0000..0xFFFF");
    benchmark::DoNotOptimize(keys->data());
  }
  // The spec spans 0x00 to 0xFF in both bytes, 256 * 256 = 65536 keys per iteration, so the rate
  // is per key and not per parse.
  state.SetItemsProcessed(state.iterations() * 65536);
  state.SetLabel("items = keys");
}

void BM_DistributionSummary(benchmark::State& state) {
  std::vector<std::uint64_t> counts(COUNT);
  std::mt19937_64 random(7);
  // One draw in five forces a zero; the rest fall in 0 to 3999. The fixed seed repeats the same
  // counts in every run.
  for (auto& c : counts) c = random() % 5 == 0 ? 0 : random() % 4000;
  for (auto _ : state) {
    auto summary = scenery::distribution_summary(counts);
    benchmark::DoNotOptimize(summary);
  }
  // The cast keeps the product signed, the type SetItemsProcessed takes.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(COUNT));
  state.SetLabel("items = counts");
}

/// The baseline must form exactly the line under test, or the comparison means nothing.
void check_baseline_matches() {
  // The first 10000 placements cover floats 0 to 79999, every cell pair and every source_obj_idx
  // from 0 to 299.
  for (std::size_t i = 0; i < 10000; ++i) {
    std::string ours, baseline;
    scenery::BufferByteSink sink(ours);
    if (!scenery::write_placement_line(sink, placements()[i])) std::abort();
    to_chars_line(baseline, placements()[i]);
    if (ours != baseline) {
      // Both lines end in their own line feed, so the format adds none.
      std::fprintf(stderr, "baseline differs at %zu:\n%s%s", i, ours.c_str(), baseline.c_str());
      std::abort();
    }
  }
}

}  // namespace

BENCHMARK(BM_FormatF32SixSig);
BENCHMARK(BM_ToCharsFixed6);
BENCHMARK(BM_SnprintfFixed6);
BENCHMARK(BM_WritePlacementLine);
BENCHMARK(BM_ToCharsLineBaseline);
BENCHMARK(BM_ParseFullRectangle);
BENCHMARK(BM_DistributionSummary)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Comes first so that a mismatch stops the program before it prints any timing.
  check_baseline_matches();
  // Takes the library's own flags out of argv; whatever is left is reported as unrecognized and
  // ends the program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
