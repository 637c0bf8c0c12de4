// Reading landblock selection specs: single keys, rectangles and list files.
#include "src/bin/scenery-bake/landblock.hpp"

#include <cstdint>
#include <string>

#include "lib/fd_io.hpp"
#include "lib/text.hpp"
#include "lib/utf8.hpp"

namespace scenery {

namespace {

// "0x" and upper-case hex digits without leading zeros: 0xAF, 0x5, 0x10000, 0x0.
std::string alt_hex(std::uint32_t value) {
  return "0x" + checkrun::hex_text(value, checkrun::HexCase::Upper);
}

std::string quoted(std::string_view head, std::string_view text, std::string_view tail) {
  std::string out;
  // The extra 2 is for the backticks.
  out.reserve(head.size() + text.size() + tail.size() + 2);
  out.append(head).append("`").append(text).append("`").append(tail);
  return out;
}

// The whole file as bytes, or the cause text of a read failure.
std::expected<std::string, std::string> read_list_file(std::string_view path) {
  const std::string c_path{path};
  // The system call would stop at the first NUL, opening some other file.
  if (c_path.find('\0') != std::string::npos)
    return std::unexpected(std::string{"file name contained an unexpected NUL byte"});
  auto contents = checkrun::read_whole_file(c_path);
  if (!contents) return std::unexpected(detail::os_error_text(contents.error()));
  // The explicit move is needed because the string sits inside a local result, and returning
  // *contents alone would copy it.
  return std::move(*contents);
}

std::expected<std::vector<LandblockKey>, BakeError> parse_list_file(std::string_view path) {
  auto contents = read_list_file(path);
  if (!contents)
    return std::unexpected(
        BakeError::wrap(quoted("read landblock list ", path, ""), std::move(contents.error())));
  // The lines below are views into contents, which therefore has to live until the loop ends.
  const std::string_view text = *contents;
  // Tested for the whole file before any line is read, so a bad byte fails the list even inside a
  // comment line.
  if (!checkrun::is_valid_utf8(text))
    return std::unexpected(BakeError::wrap(quoted("read landblock list ", path, ""),
                                           "stream did not contain valid UTF-8"));

  std::vector<LandblockKey> keys;
  std::size_t start = 0;
  std::uint64_t line_number = 0;
  // A final line feed starts no further line, and an empty file gives an empty list rather than an
  // error.
  while (start < text.size()) {
    std::size_t line_feed = text.find('\n', start);
    // Lets a last line without a feed be read like the others; start then moves past the end and
    // stops the loop.
    if (line_feed == std::string_view::npos) line_feed = text.size();
    std::string_view line = text.substr(start, line_feed - start);
    start = line_feed + 1;
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // file, starting at 1.
    ++line_number;
    if (line.ends_with('\r')) line.remove_suffix(1);

    line = detail::trim_unicode_space(line);
    // A # opens a comment only as the first character; "A9B4 # x" goes on to parse_hex_u32 and
    // fails there.
    if (line.empty() || line.front() == '#') continue;
    auto value = parse_hex_u32(line);
    if (!value)
      return std::unexpected(std::move(value.error())
                                 .with_context(quoted("landblock list ", path,
                                                      " line " + std::to_string(line_number))));
    if (*value > 0xFFFFu)
      return std::unexpected(BakeError::from_message(
          quoted("landblock id ", line, " is wider than 16 bits \u2014 expected packed key")));
    // The width test above makes this cast lossless. Keys keep the file's order, and duplicates
    // stay in.
    keys.push_back(static_cast<LandblockKey>(*value));
  }
  return keys;
}

std::expected<std::vector<LandblockKey>, BakeError> parse_rectangle(std::string_view low_text,
                                                                    std::string_view high_text) {
  // The low bound is read first, so its error wins when both are bad. Each side is trimmed on its
  // own, which allows spaces around the dots.
  auto low = parse_hex_u32(low_text);
  if (!low) return std::unexpected(std::move(low.error()));
  auto high = parse_hex_u32(high_text);
  if (!high) return std::unexpected(std::move(high.error()));

  // Runs before the width test, so 0x10000..0x5 is reported as reversed and not as too wide.
  if (*high < *low)
    return std::unexpected(BakeError::from_message("--landblocks range high `" + alt_hex(*high) +
                                                   "` is below low `" + alt_hex(*low) + "`"));
  for (std::uint32_t bound : {*low, *high})
    if (bound > 0xFFFFu)
      return std::unexpected(BakeError::from_message(
          quoted("range bound ", alt_hex(bound), " is wider than 16 bits")));

  const std::uint32_t lx = *low >> 8, ly = *low & 0xFFu;
  const std::uint32_t hx = *high >> 8, hy = *high & 0xFFu;
  // Ordered numbers do not ensure ordered axes: 0xA3BA..0xAFAE passes the first comparison, but
  // its y bytes run from 0xBA down to 0xAE. The subtractions below rely on this test, as they
  // would wrap around otherwise.
  if (hx < lx || hy < ly)
    return std::unexpected(BakeError::from_message("--landblocks rectangle: hi=(" + alt_hex(hx) +
                                                   "," + alt_hex(hy) + ") must dominate lo=(" +
                                                   alt_hex(lx) + "," + alt_hex(ly) + ")"));

  std::vector<LandblockKey> keys;
  keys.reserve(std::size_t{hx - lx + 1} * std::size_t{hy - ly + 1});
  // With x outside and y inside the keys come out ascending: 0xA3AE to 0xA3BA, then 0xA4AE. The
  // counters are wider than a byte so that a bound of 0xFF can be passed and the loop ends.
  for (std::uint32_t x = lx; x <= hx; ++x)
    for (std::uint32_t y = ly; y <= hy; ++y) keys.push_back(static_cast<LandblockKey>(x << 8 | y));
  return keys;
}

}  // namespace

std::expected<std::vector<LandblockKey>, BakeError> parse_landblock_spec(std::string_view spec) {
  const std::string_view trimmed = detail::trim_unicode_space(spec);
  // Tested before the range form, so a list path containing ".." is not split.
  if (trimmed.starts_with('@')) return parse_list_file(trimmed.substr(1));

  // Splits at the first pair of dots. A missing side becomes an empty text, which parse_hex_u32
  // refuses.
  if (const std::size_t dots = trimmed.find(".."); dots != std::string_view::npos)
    return parse_rectangle(trimmed.substr(0, dots), trimmed.substr(dots + 2));

  auto value = parse_hex_u32(trimmed);
  if (!value) return std::unexpected(std::move(value.error()));
  if (*value > 0xFFFFu)
    return std::unexpected(
        BakeError::from_message(quoted("landblock id ", trimmed, " is wider than 16 bits")));
  return std::vector<LandblockKey>{static_cast<LandblockKey>(*value)};
}

}  // namespace scenery
