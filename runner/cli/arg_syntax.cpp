// Scanning the runner's arguments against the option table.
#include "runner/cli/arg_syntax.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

namespace checkrun {

namespace {

// Sorts the command line into option values and free arguments in one pass from left to right, or
// gives up with a message. Scanner::run reads with the cursor next_ and sends what looks like an
// option to long_option or cluster; both look names up in option_table and record what they find.
// The cursor is shared, since an option may consume the following argument as its value. run moves
// result_ out, so a Scanner serves one call.
const OptionSpec* find_long(std::string_view name) {
  for (const OptionSpec& option : option_table()) {
    if (!option.long_name.empty() && option.long_name == name) return &option;
  }
  return nullptr;
}

// The letter comes as text because a cluster may hold a multi-byte character, whose size above 1
// matches nothing here.
const OptionSpec* find_short(std::string_view letter) {
  if (letter.size() != 1) return nullptr;
  for (const OptionSpec& option : option_table()) {
    if (option.short_name != '\0' && option.short_name == letter.front()) return &option;
  }
  return nullptr;
}

// Bytes of the character starting at `text[at]`, so that an unknown letter in a cluster is
// reported whole even when it is not ASCII. Never runs past the end of a malformed sequence.
std::size_t character_length(std::string_view text, std::size_t at) {
  // Without the cast, a signed char would make a lead byte such as 0xC3 negative, and it would
  // count as a single byte.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  return std::min(length, text.size() - at);
}

std::string unrecognized(std::string_view name) {
  return "Unrecognized option: '" + std::string(name) + "'";
}

class Scanner {
 public:
  explicit Scanner(std::span<const std::string> args) : args_(args) {}

  std::expected<ScannedArgs, std::string> run() {
    bool options_ended = false;
    while (next_ < args_.size()) {
      const std::string& arg = args_[next_++];
      // The size is tested before front(), which must not be called on an empty argument.
      if (options_ended || arg.size() < 2 || arg.front() != '-') {
        result_.free.push_back(arg);
      } else if (arg == "--") {
        options_ended = true;
      } else if (arg.starts_with("--")) {
        if (auto error = long_option(std::string_view(arg).substr(2)))
          return std::unexpected(*error);
      } else {
        if (auto error = cluster(std::string_view(arg).substr(1))) return std::unexpected(*error);
      }
    }
    // Runs after the whole scan, so a syntax error anywhere is reported ahead of a repeated
    // option.
    for (const OptionSpec& option : option_table()) {
      if (option.id != OptionId::Skip && result_.values(option.id).size() > 1) {
        return std::unexpected("Option '" + option.display_name() + "' given more than once");
      }
    }
    return std::move(result_);
  }

 private:
  std::optional<std::string> long_option(std::string_view body) {
    // The first "=" splits, so "skip=a=b" has the value "a=b"; without one, find gives npos and
    // the name is the whole body.
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const OptionSpec* option = name.size() == 1 ? find_short(name) : find_long(name);
    if (option == nullptr) return unrecognized(name);
    // An attached value may be empty: "--skip=" records "" and leaves the next argument alone.
    if (equals != std::string_view::npos) {
      if (!option->takes_value()) {
        return "Option '" + option->display_name() + "' does not take an argument";
      }
      record(*option, std::string(body.substr(equals + 1)));
      return std::nullopt;
    }
    return take_value_or_flag(*option);
  }

  std::optional<std::string> cluster(std::string_view letters) {
    std::size_t at = 0;
    while (at < letters.size()) {
      const std::size_t length = character_length(letters, at);
      const std::string_view letter = letters.substr(at, length);
      at += length;
      const OptionSpec* option = find_short(letter);
      if (option == nullptr) return unrecognized(letter);
      if (option->takes_value() && at < letters.size()) {
        record(*option, std::string(letters.substr(at)));
        return std::nullopt;
      }
      if (auto error = take_value_or_flag(*option)) return error;
    }
    return std::nullopt;
  }

  // An option without an attached value: a flag, or one whose value is the next argument.
  std::optional<std::string> take_value_or_flag(const OptionSpec& option) {
    if (!option.takes_value()) {
      record(option, {});
      return std::nullopt;
    }
    if (next_ >= args_.size()) {
      return "Argument to option '" + option.display_name() + "' missing";
    }
    // Moving the cursor here keeps run from scanning the value as an argument of its own.
    record(option, args_[next_++]);
    return std::nullopt;
  }

  // A flag is recorded as an empty string, so has() and the repeat check can go by the number of
  // elements.
  void record(const OptionSpec& option, std::string value) {
    result_.given[static_cast<std::size_t>(option.id)].push_back(std::move(value));
  }

  // Not owned: the arguments must outlive the Scanner. Recorded values are copies, so the result
  // does not depend on them.
  std::span<const std::string> args_;
  std::size_t next_ = 0;
  ScannedArgs result_;
};

}  // namespace

std::expected<ScannedArgs, std::string> scan_arguments(std::span<const std::string> args) {
  return Scanner(args).run();
}

}  // namespace checkrun
