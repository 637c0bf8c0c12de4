// Allocations on the path of passing checks: a whole run of N trivial checks in this process
// (selection, launch, the worker, the result and its line in the pretty report, on two workers),
// counted by a replacement of the global allocation functions. Reported per check, beside the
// time per check. The report goes to a sink that drops it, so that only the runner's own
// allocations count.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "runner/base/output_sink.hpp"
#include "runner/check/capture.hpp"
#include "runner/cli/options.hpp"
#include "runner/report/pretty_writer.hpp"
#include "runner/run/schedule.hpp"

namespace {

std::atomic<std::uint64_t> allocations{0};

void* counted_allocation(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace checkrun;

void trivial() {}

// Accepts every byte and keeps none.
class DroppingSink final : public OutputSink {
 public:
  IoResult write(std::string_view) override { return {}; }
  IoResult flush() override { return {}; }
};

std::vector<CheckDescriptor> trivial_checks(std::int64_t count) {
  std::vector<CheckDescriptor> checks;
  for (std::int64_t i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "synthetic::trivial_check_%06lld", static_cast<long long>(i));
    CheckDescriptor d;
    d.name = name;
    d.source_path = "bench/passing_check_bench.cpp";
    d.start_line = d.end_line = 45;
    d.start_col = 6;
    d.end_col = 13;
    d.entry = &trivial;
    checks.push_back(std::move(d));
  }
  return checks;
}

void BM_PassingChecks(benchmark::State& state) {
  install_stream_capture();
  const std::int64_t count = state.range(0);
  const std::vector<CheckDescriptor> registry = trivial_checks(count);
  RunnerOptions options;
  options.test_threads = 2;
  ScheduleSettings schedule;
  schedule.threads = 2;
  std::uint64_t counted = 0;
  for (auto _ : state) {
    // A program hands the runner its registry to keep, as run_main does; the copy made for each
    // run is this benchmark's, neither timed nor counted.
    state.PauseTiming();
    std::vector<CheckDescriptor> checks = registry;
    state.ResumeTiming();
    DroppingSink sink;
    PrettyWriter writer(sink, RunWriterSettings{false, true, std::nullopt, false});
    const std::uint64_t before = allocations.load();
    auto passed = run_console(options, std::move(checks), writer, nullptr, schedule);
    counted += allocations.load() - before;
    if (!passed || !*passed) state.SkipWithError("a trivial check did not pass");
    benchmark::DoNotOptimize(passed);
  }
  const auto checks = static_cast<double>(state.iterations()) * static_cast<double>(count);
  state.counters["allocs/check"] = benchmark::Counter(static_cast<double>(counted) / checks);
  state.counters["checks"] = benchmark::Counter(checks, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PassingChecks)->Arg(16)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
