// Selecting the checks of a run and the seeded shuffle of their order.
#include "runner/run/selection.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

#include "runner/run/siphash.hpp"

namespace checkrun {

namespace {

bool matches(std::string_view name, std::string_view pattern, bool exact) {
  return exact ? name == pattern : name.find(pattern) != std::string_view::npos;
}

bool matches_any(std::string_view name, const std::vector<std::string>& patterns, bool exact) {
  return std::ranges::any_of(patterns,
                             [&](const std::string& p) { return matches(name, p, exact); });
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
  if (!options.filters.empty() && !matches_any(check.name, options.filters, options.exact)) {
    return false;
  }
  if (matches_any(check.name, options.skip, options.exact)) return false;
  if (options.exclude_should_fail && check.should_fail != ShouldFail::No) return false;
  if (options.ignored == IgnoredMode::Only && !check.ignore) return false;
  return true;
}

// `registry` is a vector to move the selected checks out of, or a span to copy them from.
template <class Registry>
std::vector<CheckDescriptor> select_from(const RunnerOptions& options, Registry& registry) {
  std::vector<CheckDescriptor> selected;
  selected.reserve(registry.size());
  for (auto& check : registry) {
    if (!selected_by(options, check)) continue;
    if constexpr (std::is_const_v<std::remove_reference_t<decltype(check)>>) {
      selected.push_back(check);
    } else {
      selected.push_back(std::move(check));
    }
    if (options.ignored != IgnoredMode::No) selected.back().ignore = false;
  }
  return selected;
}

}  // namespace

std::vector<CheckDescriptor> select_checks(const RunnerOptions& options,
                                           std::span<const CheckDescriptor> registry) {
  return select_from(options, registry);
}

std::vector<CheckDescriptor> select_checks(const RunnerOptions& options,
                                           std::vector<CheckDescriptor>&& registry) {
  return select_from(options, registry);
}

void shuffle_checks(std::uint64_t seed, std::vector<CheckDescriptor>& checks) {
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

  std::uint64_t state = seed;
  for (std::uint64_t i = 0; i < n; ++i) {
    std::vector<unsigned char> block;
    append_le(block, state);
    append_le(block, digest);
    state = hash(block);
    const std::uint64_t j = i + state % (n - i);
    std::swap(checks[static_cast<std::size_t>(i)], checks[static_cast<std::size_t>(j)]);
  }
}

}  // namespace checkrun
