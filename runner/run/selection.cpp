// Selecting the checks of a run and the seeded shuffle of their order.
#include "runner/run/selection.hpp"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string>
#include <utility>

#include "runner/run/siphash.hpp"

namespace checkrun {

namespace {

// A pattern that starts with `@` names a tag, which a check matches by carrying it, the whole
// word, with or without `--exact`; any other pattern is matched against the check's name, as a
// part of it or, with `--exact`, as the whole of it.
bool matches(const CheckDescriptor& check, std::string_view pattern, bool exact) {
  if (pattern.starts_with('@')) {
    pattern.remove_prefix(1);
    return std::ranges::find(check.tags, pattern) != check.tags.end();
  }
  const std::string_view name = check.name;
  return exact ? name == pattern : name.find(pattern) != std::string_view::npos;
}

bool matches_any(const CheckDescriptor& check, const std::vector<std::string>& patterns,
                 bool exact) {
  return std::ranges::any_of(patterns,
                             [&](const std::string& p) { return matches(check, p, exact); });
}

void append_le(std::vector<unsigned char>& bytes, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

std::uint64_t hash(const std::vector<unsigned char>& bytes) { return siphash13(bytes); }

}  // namespace

namespace {

// Whether the check is selected: filters, skip patterns, the expected-failure exclusion and the
// ignored mode.
bool selected_by(const RunnerOptions& options, const CheckDescriptor& check) {
  if (!options.filters.empty() && !matches_any(check, options.filters, options.exact)) {
    return false;
  }
  if (matches_any(check, options.skip, options.exact)) return false;
  if (options.exclude_should_fail && check.should_fail != ShouldFail::No) return false;
  if (options.ignored == IgnoredMode::Only && !check.ignore) return false;
  return true;
}

// Clears the ignore flag of every selected check when ignored checks are asked for.
void run_ignored(const RunnerOptions& options, std::vector<CheckDescriptor>& selected) {
  if (options.ignored == IgnoredMode::No) return;
  for (CheckDescriptor& check : selected) check.ignore = false;
}

}  // namespace

std::vector<CheckDescriptor> select_checks(const RunnerOptions& options,
                                           std::span<const CheckDescriptor> registry) {
  std::vector<CheckDescriptor> selected;
  selected.reserve(registry.size());
  for (const CheckDescriptor& check : registry) {
    if (selected_by(options, check)) selected.push_back(check);
  }
  run_ignored(options, selected);
  return selected;
}

// The registry's own block keeps the selected checks, in their order: nothing is copied.
std::vector<CheckDescriptor> select_checks(const RunnerOptions& options,
                                           std::vector<CheckDescriptor>&& registry) {
  std::vector<CheckDescriptor> selected = std::move(registry);
  std::erase_if(selected,
                [&](const CheckDescriptor& check) { return !selected_by(options, check); });
  run_ignored(options, selected);
  return selected;
}

std::vector<std::size_t> shuffled_order(std::uint64_t seed,
                                        std::span<const CheckDescriptor> checks) {
  const std::uint64_t n = checks.size();

  // Every name is framed the same way: the number 2, its bytes, a 0xFF that ends them and the
  // number 0; the digest depends on the names and their order and on nothing else.
  std::vector<unsigned char> message;
  append_le(message, n);
  for (const CheckDescriptor& check : checks) {
    append_le(message, 2);
    message.insert(message.end(), check.name.begin(), check.name.end());
    message.push_back(0xFF);
    append_le(message, 0);
  }
  const std::uint64_t digest = hash(message);

  std::vector<std::size_t> order(checks.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::uint64_t state = seed;
  for (std::uint64_t i = 0; i < n; ++i) {
    std::vector<unsigned char> block;
    append_le(block, state);
    append_le(block, digest);
    state = hash(block);
    const std::uint64_t j = i + state % (n - i);
    std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
  }
  return order;
}

}  // namespace checkrun
