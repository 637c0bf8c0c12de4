// Compiled terminfo parsing: header, names, booleans, numbers, strings and the string table.
#include "runner/terminal/terminfo_reader.hpp"

#include <cstddef>
#include <optional>

#include "lib/utf8.hpp"
#include "runner/terminal/capability_names.hpp"

namespace checkrun {
namespace {

// Both values are markers in a string's offset field, not positions: 0xFFFF leaves the capability
// out of the entry, while 0xFFFE stores it as an empty string. They are tested before an offset is
// used as an index. Table sizes stop at 0x7FFF, so neither can be a real position.
constexpr std::uint32_t ABSENT_OFFSET = 0xFFFF;
constexpr std::uint32_t EMPTY_OFFSET = 0xFFFE;

/// Reads little-endian fields front to back; every read checks that the bytes are there.
class ByteCursor {
 public:
  explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}

  std::size_t offset() const { return pos_; }

  // The view points into the caller's bytes, nothing is copied. A failed take leaves the position
  // where it was. Since pos_ never passes the end, the subtraction cannot wrap, whereas pos_ +
  // count could for a huge count.
  std::optional<std::string_view> take(std::size_t count) {
    if (bytes_.size() - pos_ < count) return std::nullopt;
    const std::string_view out = bytes_.substr(pos_, count);
    pos_ += count;
    return out;
  }

  std::optional<std::uint32_t> u16() {
    const auto b = take(2);
    if (!b) return std::nullopt;
    // Low byte first: the bytes 0x34 0x12 give 0x34 | 0x1200 = 0x1234.
    return byte(*b, 0) | (byte(*b, 1) << 8);
  }

  std::optional<std::uint32_t> u32() {
    const auto b = take(4);
    if (!b) return std::nullopt;
    return byte(*b, 0) | (byte(*b, 1) << 8) | (byte(*b, 2) << 16) | (byte(*b, 3) << 24);
  }

 private:
  static std::uint32_t byte(std::string_view b, std::size_t i) {
    // Without the cast, a platform with signed char would widen 0xFF to 0xFFFFFFFF, and the OR in
    // u16 and u32 would overwrite the other bytes.
    return static_cast<unsigned char>(b[i]);
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

/// A header length: -1 stands for 0, other negative values are invalid.
std::expected<std::size_t, std::string> header_length(std::uint32_t raw, std::string_view what) {
  if (raw == 0xFFFF) return 0;
  // The field is a signed 16-bit number, so 0xFFFE is reported as 65534 - 65536 = -2.
  if (raw >= 0x8000) {
    return std::unexpected(std::string(what) + " is negative (" +
                           std::to_string(static_cast<int>(raw) - 0x10000) + ")");
  }
  return raw;
}

std::vector<std::string> split_names(std::string_view text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find('|', start);
    // For the last name bar is npos, and substr cuts the oversized length at the end of the text.
    // Empty pieces are kept: "a||b" gives three names, and an empty text gives one empty name.
    names.emplace_back(text.substr(start, bar - start));
    if (bar == std::string_view::npos) return names;
    start = bar + 1;
  }
}

std::string truncated(std::string_view section) {
  return "file ends inside the " + std::string(section);
}

}  // namespace

std::expected<TerminalEntry, std::string> parse_terminfo(std::string_view bytes) {
  return parse_terminfo(bytes, [](std::string_view) { return true; });
}

std::expected<TerminalEntry, std::string> parse_terminfo(std::string_view bytes,
                                                         CapabilityFilter keep) {
  ByteCursor in(bytes);
  std::uint32_t header[6];
  for (auto& field : header) {
    const auto v = in.u16();
    if (!v) return std::unexpected(truncated("header"));
    field = *v;
  }

  // The magic number changes only the width of the numbers section; header fields and string
  // offsets stay 16 bits wide in both formats.
  std::size_t number_width = 0;
  if (header[0] == TERMINFO_MAGIC_16BIT) {
    number_width = 2;
  } else if (header[0] == TERMINFO_MAGIC_32BIT) {
    number_width = 4;
  } else {
    return std::unexpected("wrong magic number " + std::to_string(header[0]));
  }

  std::size_t lengths[5];
  constexpr std::string_view LENGTH_NAMES[5] = {"names size", "boolean count", "number count",
                                                "string count", "string table size"};
  for (std::size_t i = 0; i < 5; ++i) {
    auto len = header_length(header[i + 1], LENGTH_NAMES[i]);
    if (!len) return std::unexpected(std::move(len.error()));
    lengths[i] = *len;
  }
  const auto [names_size, bool_count, number_count, string_count, table_size] = lengths;

  // These three limits keep the loops below inside the capability name tables, which are indexed
  // by position in the file.
  if (bool_count > BOOLEAN_CAPABILITY_COUNT) {
    return std::unexpected("too many booleans (" + std::to_string(bool_count) + ")");
  }
  if (number_count > NUMBER_CAPABILITY_COUNT) {
    return std::unexpected("too many numbers (" + std::to_string(number_count) + ")");
  }
  if (string_count > STRING_CAPABILITY_COUNT) {
    return std::unexpected("too many strings (" + std::to_string(string_count) + ")");
  }
  // Must come before the section is read: back() needs at least one byte, and names_size - 1 would
  // wrap at 0.
  if (names_size == 0) return std::unexpected("empty names section");

  TerminalEntry entry;

  const auto names = in.take(names_size);
  if (!names) return std::unexpected(truncated("names section"));
  if (names->back() != '\0') return std::unexpected("names section has no closing NUL");
  const std::string_view names_text = names->substr(0, names_size - 1);
  if (!is_valid_utf8(names_text)) return std::unexpected("names section is not valid UTF-8");
  entry.names = split_names(names_text);

  const auto bools = in.take(bool_count);
  if (!bools) return std::unexpected(truncated("booleans"));
  for (std::size_t i = 0; i < bool_count; ++i) {
    // Only the byte value 1 counts as present; any other value is treated as absent without an
    // error.
    if ((*bools)[i] == 1 && keep(boolean_capability_names()[i]))
      entry.booleans.emplace(boolean_capability_names()[i]);
  }

  // Numbers start on an even offset; tic writes a pad byte when the sections before are odd.
  if (in.offset() % 2 != 0 && !in.take(1)) return std::unexpected(truncated("alignment byte"));

  for (std::size_t i = 0; i < number_count; ++i) {
    const auto v = number_width == 2 ? in.u16() : in.u32();
    if (!v) return std::unexpected(truncated("numbers"));
    const std::uint32_t absent = number_width == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    // Only the all-ones value means absent. Other negative values are kept as unsigned, so a
    // 16-bit 0xFFFE is stored as 65534.
    if (*v != absent && keep(number_capability_names()[i]))
      entry.numbers.emplace(number_capability_names()[i], *v);
  }

  // The offsets are collected first because the table they point into comes after all of them.
  std::vector<std::uint32_t> offsets(string_count);
  for (auto& offset : offsets) {
    const auto v = in.u16();
    if (!v) return std::unexpected(truncated("string offsets"));
    offset = *v;
  }

  const auto table = in.take(table_size);
  if (!table) return std::unexpected(truncated("string table"));
  for (std::size_t i = 0; i < string_count; ++i) {
    const std::uint32_t offset = offsets[i];
    const std::string_view name = string_capability_names()[i];
    if (offset == ABSENT_OFFSET) continue;
    if (offset == EMPTY_OFFSET) {
      if (keep(name)) entry.strings.emplace(name, std::string());
      continue;
    }
    // Checked before the filter is asked, so a bad offset fails the whole parse even for a
    // capability the caller would not keep.
    const std::size_t end =
        offset < table->size() ? table->find('\0', offset) : std::string_view::npos;
    if (end == std::string_view::npos) {
      return std::unexpected("string " + std::string(name) + " at offset " +
                             std::to_string(offset) + " has no NUL in the string table");
    }
    if (keep(name)) entry.strings.emplace(name, std::string(table->substr(offset, end - offset)));
  }
  // Bytes after the string table are not read and cause no error.
  return entry;
}

}  // namespace checkrun
