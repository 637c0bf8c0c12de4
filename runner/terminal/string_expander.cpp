// Expansion of parameterized strings: split into tokens, then run on a value stack.
//
// Splitting first also finds where each %t and %e jumps, and rejects a malformed string before
// any of it runs.
#include "runner/terminal/string_expander.hpp"

#include <charconv>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace checkrun {
namespace {

constexpr std::size_t MAX_PARAMS = 9;
/// The widest field or precision that is honoured; a format asking for more is written plain.
constexpr std::size_t MAX_FIELD = 10000;
/// The stack holds this many values; a value pushed onto a full stack is dropped.
constexpr std::size_t MAX_STACK = 20;

enum class Op {
  Literal,
  Format,
  Char,
  PushParam,
  SetVar,
  GetVar,
  PushConst,
  StrLen,
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  BitAnd,
  BitOr,
  BitXor,
  Equal,
  Greater,
  Less,
  LogicalAnd,
  LogicalOr,
  Not,
  Complement,
  Increment,
  If,
  Then,
  Else,
  EndIf,
};

struct FormatSpec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  std::size_t width = 0;
  std::optional<std::size_t> precision;
  char conversion = 'd';
};

struct Token {
  Op op = Op::Literal;
  std::size_t pos = 0;     ///< byte offset of the token in the capability
  std::string_view text;   ///< Literal: the bytes; otherwise the operator as written
  std::int32_t value = 0;  ///< PushConst: the constant; PushParam, SetVar, GetVar: the index
  FormatSpec format;       ///< Format only
  std::size_t jump = 0;    ///< Then: the token after a false test; Else: after the %;
};

std::string at(std::size_t pos) { return " at byte " + std::to_string(pos); }

std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

std::string quoted(std::string_view text) { return "`" + std::string(text) + "`"; }

/// Reads the decimal digits starting at `i`; a value past MAX_FIELD reads as MAX_FIELD + 1,
/// however many digits it has.
std::size_t read_field(std::string_view s, std::size_t& i) {
  std::size_t value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    value = std::min(value * 10 + static_cast<std::size_t>(s[i] - '0'), MAX_FIELD + 1);
    ++i;
  }
  return value;
}

/// Parses %[[:]flags][width[.precision]]conversion; `i` is on the byte after the '%'.
std::expected<Token, std::string> parse_format(std::string_view s, std::size_t start,
                                               std::size_t& i) {
  Token t{Op::Format, start, {}, 0, {}, 0};
  FormatSpec& f = t.format;
  const bool flags = i < s.size() && (s[i] == ':' || s[i] == '#' || s[i] == ' ');
  if (flags && s[i] == ':') ++i;
  bool more = flags;
  while (i < s.size() && (more || s[i] == '0')) {
    switch (s[i]) {
      case '-': f.left = true; break;
      case '+': f.plus = true; break;
      case '#': f.alternate = true; break;
      case ' ': f.space = true; break;
      case '0': f.zero = true; break;
      default: more = false; continue;
    }
    ++i;
  }
  f.width = read_field(s, i);
  if (i < s.size() && s[i] == '.') {
    ++i;
    f.precision = read_field(s, i);
  }
  const bool too_wide = f.width > MAX_FIELD || f.precision.value_or(0) > MAX_FIELD;
  if (i >= s.size()) return fail("unfinished format " + quoted(s.substr(start)) + at(start));
  const char c = s[i];
  if (c != 'd' && c != 'o' && c != 'x' && c != 'X' && c != 's') {
    return fail("unknown format " + quoted(s.substr(start, i + 1 - start)) + at(start));
  }
  if (too_wide) f = FormatSpec{};
  f.conversion = c;
  ++i;
  t.text = s.substr(start, i - start);
  return t;
}

/// Operators written as one character after '%' that take no operand of their own.
constexpr std::pair<char, Op> SIMPLE_OPERATORS[] = {
    {'c', Op::Char},       {'l', Op::StrLen},     {'+', Op::Add},       {'-', Op::Sub},
    {'*', Op::Mul},        {'/', Op::Div},        {'m', Op::Mod},       {'&', Op::BitAnd},
    {'|', Op::BitOr},      {'^', Op::BitXor},     {'=', Op::Equal},     {'>', Op::Greater},
    {'<', Op::Less},       {'A', Op::LogicalAnd}, {'O', Op::LogicalOr}, {'!', Op::Not},
    {'~', Op::Complement}, {'i', Op::Increment},  {'?', Op::If},        {'t', Op::Then},
    {'e', Op::Else},       {';', Op::EndIf},
};

std::optional<Op> simple_operator(char c) {
  for (const auto& [name, op] : SIMPLE_OPERATORS) {
    if (name == c) return op;
  }
  return std::nullopt;
}

int variable_index(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return 26 + (c - 'A');
  return -1;
}

/// One token starting at the '%' at `start`; `i` ends after it.
std::expected<Token, std::string> parse_percent(std::string_view s, std::size_t start,
                                                std::size_t& i) {
  i = start + 1;
  if (i >= s.size()) return fail("string ends after `%`" + at(start));
  const char c = s[i];
  Token t{Op::Literal, start, {}, 0, {}, 0};
  if (c == '%') {
    ++i;
    t.text = "%";
    return t;
  }
  if (const auto op = simple_operator(c)) {
    ++i;
    t.op = *op;
    t.text = s.substr(start, 2);
    return t;
  }
  switch (c) {
    case 'p': {
      if (i + 1 >= s.size() || s[i + 1] < '1' || s[i + 1] > '9') {
        return fail("`%p` needs a parameter number 1 to 9" + at(start));
      }
      t.op = Op::PushParam;
      t.value = s[i + 1] - '1';
      i += 2;
      t.text = s.substr(start, 3);
      return t;
    }
    case 'P':
    case 'g': {
      const int index = i + 1 < s.size() ? variable_index(s[i + 1]) : -1;
      if (index < 0)
        return fail(quoted(s.substr(start, 2)) + " needs a variable a-z or A-Z" + at(start));
      t.op = c == 'P' ? Op::SetVar : Op::GetVar;
      t.value = index;
      i += 2;
      t.text = s.substr(start, 3);
      return t;
    }
    case '\'': {
      if (i + 2 >= s.size() || s[i + 2] != '\'') {
        return fail("character constant without closing `'`" + at(start));
      }
      t.op = Op::PushConst;
      t.value = static_cast<unsigned char>(s[i + 1]);
      i += 3;
      t.text = s.substr(start, 4);
      return t;
    }
    case '{': {
      const std::size_t close = s.find('}', i + 1);
      if (close == std::string_view::npos) return fail("`%{` without closing `}`" + at(start));
      const std::string_view digits = s.substr(i + 1, close - i - 1);
      std::int32_t value = 0;
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (digits.empty() || digits[0] < '0' || digits[0] > '9' ||
          end != digits.data() + digits.size()) {
        return fail("integer constant " + quoted(s.substr(start, close + 1 - start)) +
                    " is not a decimal number" + at(start));
      }
      if (ec != std::errc()) {
        return fail("integer constant " + quoted(s.substr(start, close + 1 - start)) +
                    " is out of range" + at(start));
      }
      t.op = Op::PushConst;
      t.value = value;
      i = close + 1;
      t.text = s.substr(start, i - start);
      return t;
    }
    default: break;
  }
  if (c == ':' || c == '#' || c == ' ' || c == '.' || (c >= '0' && c <= '9') || c == 'd' ||
      c == 'o' || c == 'x' || c == 'X' || c == 's') {
    return parse_format(s, start, i);
  }
  return fail("unknown operator " + quoted(s.substr(start, 2)) + at(start));
}

/// Splits the capability into tokens and links each %t and %e to where it jumps.
std::expected<std::vector<Token>, std::string> tokenize(std::string_view s) {
  struct Frame {
    std::vector<std::size_t> tests;  ///< %t tokens still waiting for their false target
    std::vector<std::size_t> elses;  ///< %e tokens waiting for the %;
  };
  std::vector<Token> tokens;
  std::vector<Frame> frames;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '%') {
      const std::size_t next = std::min(s.find('%', i), s.size());
      tokens.push_back(Token{Op::Literal, i, s.substr(i, next - i), 0, {}, 0});
      i = next;
      continue;
    }
    auto token = parse_percent(s, i, i);
    if (!token) return std::unexpected(token.error());
    const std::size_t index = tokens.size();
    switch (token->op) {
      case Op::If: frames.push_back(Frame{}); break;
      case Op::Then:
        if (frames.empty()) return fail("`%t` outside a conditional" + at(token->pos));
        frames.back().tests.push_back(index);
        break;
      case Op::Else:
        if (frames.empty()) return fail("`%e` outside a conditional" + at(token->pos));
        for (const std::size_t test : frames.back().tests) tokens[test].jump = index + 1;
        frames.back().tests.clear();
        frames.back().elses.push_back(index);
        break;
      case Op::EndIf:
        if (frames.empty()) return fail("`%;` closes no conditional" + at(token->pos));
        for (const std::size_t test : frames.back().tests) tokens[test].jump = index;
        for (const std::size_t e : frames.back().elses) tokens[e].jump = index;
        frames.pop_back();
        break;
      default: break;
    }
    tokens.push_back(*token);
  }
  // A conditional still open here ends with the string: a false test and an else-part jump
  // to the end.
  for (const Frame& frame : frames) {
    for (const std::size_t test : frame.tests) tokens[test].jump = tokens.size();
    for (const std::size_t e : frame.elses) tokens[e].jump = tokens.size();
  }
  return tokens;
}

std::string pad(std::string body, std::size_t width, bool left) {
  if (body.size() >= width) return body;
  const std::string fill(width - body.size(), ' ');
  return left ? body + fill : fill + body;
}

std::string format_number(const FormatSpec& f, std::int32_t value) {
  char buf[16];
  std::string prefix;
  std::to_chars_result r{};
  if (f.conversion == 'd') {
    const std::int64_t wide = value;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
    r = std::to_chars(buf, buf + sizeof buf, magnitude);
    if (value < 0) {
      prefix = "-";
    } else if (f.plus) {
      prefix = "+";
    } else if (f.space) {
      prefix = " ";
    }
  } else {
    const auto bits = static_cast<std::uint32_t>(value);
    r = std::to_chars(buf, buf + sizeof buf, bits, f.conversion == 'o' ? 8 : 16);
    if (f.conversion == 'X') {
      for (char* p = buf; p != r.ptr; ++p) {
        if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
      }
    }
    if (f.alternate && value != 0 && f.conversion != 'o')
      prefix = f.conversion == 'x' ? "0x" : "0X";
  }
  std::string digits(buf, r.ptr);
  if (f.precision) {
    if (*f.precision == 0 && value == 0) digits.clear();
    if (digits.size() < *f.precision) digits.insert(0, *f.precision - digits.size(), '0');
  }
  if (f.alternate && f.conversion == 'o' && (digits.empty() || digits[0] != '0')) {
    digits.insert(0, 1, '0');
  }
  if (f.zero && !f.left && !f.precision && prefix.size() + digits.size() < f.width) {
    digits.insert(0, f.width - prefix.size() - digits.size(), '0');
  }
  return pad(prefix + digits, f.width, f.left);
}

/// Runs the tokens; owns the stack, the parameters and the per-expansion variables.
class Machine {
 public:
  Machine(std::span<const TerminfoValue> params, StaticVariables& statics) : statics_(statics) {
    for (std::size_t k = 0; k < params.size(); ++k) params_[k] = params[k];
  }

  /// A next-token index that ends the run.
  static constexpr std::size_t END = static_cast<std::size_t>(-1);

  std::expected<std::string, std::string> run(const std::vector<Token>& tokens) {
    std::size_t pc = 0;
    while (pc < tokens.size()) {
      const Token& t = tokens[pc];
      auto next = step(t, pc + 1);
      if (!next) return std::unexpected(next.error());
      pc = *next;
    }
    return std::move(out_);
  }

 private:
  /// The top of the stack, taken off; the number 0 when the stack is empty, which is no fault.
  TerminfoValue pop() {
    if (stack_.empty()) return std::int32_t{0};
    TerminfoValue v = std::move(stack_.back());
    stack_.pop_back();
    return v;
  }

  /// A full stack drops the new value.
  void push(const TerminfoValue& v) {
    if (stack_.size() < MAX_STACK) stack_.push_back(v);
  }
  void push(std::int32_t n) {
    if (stack_.size() < MAX_STACK) stack_.emplace_back(n);
  }

  /// The top of the stack as a number; an empty stack gives 0.
  std::expected<std::int32_t, std::string> pop_number(const Token& t) {
    TerminfoValue v = pop();
    if (const auto* n = std::get_if<std::int32_t>(&v)) return *n;
    return fail(quoted(t.text) + " needs a number but found a string" + at(t.pos));
  }

  /// The top of the stack as a string; an empty stack gives the empty string.
  std::expected<std::string, std::string> pop_string(const Token& t) {
    if (stack_.empty()) return std::string();
    TerminfoValue v = pop();
    if (auto* text = std::get_if<std::string>(&v)) return std::move(*text);
    return fail(quoted(t.text) + " needs a string but found a number" + at(t.pos));
  }

  TerminfoValue& variable(std::int32_t index) {
    return index < 26 ? dynamic_[static_cast<std::size_t>(index)]
                      : statics_.values[static_cast<std::size_t>(index - 26)];
  }

  /// Applies a binary operator; the value pushed first is the left operand.
  std::expected<std::int32_t, std::string> binary(const Token& t, std::int32_t a, std::int32_t b) {
    const auto ua = static_cast<std::uint32_t>(a);
    const auto ub = static_cast<std::uint32_t>(b);
    switch (t.op) {
      case Op::Add: return static_cast<std::int32_t>(ua + ub);
      case Op::Sub: return static_cast<std::int32_t>(ua - ub);
      case Op::Mul: return static_cast<std::int32_t>(ua * ub);
      case Op::Div:
      case Op::Mod: {
        if (b == 0) return 0;  // no fault: the quotient and the remainder are 0
        const std::int64_t wa = a, wb = b;
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(t.op == Op::Div ? wa / wb : wa % wb));
      }
      case Op::BitAnd: return static_cast<std::int32_t>(ua & ub);
      case Op::BitOr: return static_cast<std::int32_t>(ua | ub);
      case Op::BitXor: return static_cast<std::int32_t>(ua ^ ub);
      case Op::Equal: return a == b ? 1 : 0;
      case Op::Greater: return a > b ? 1 : 0;
      case Op::Less: return a < b ? 1 : 0;
      case Op::LogicalAnd: return a != 0 && b != 0 ? 1 : 0;
      case Op::LogicalOr: return a != 0 || b != 0 ? 1 : 0;
      default: return 0;
    }
  }

  /// Executes one token; returns the index of the next token to run.
  std::expected<std::size_t, std::string> step(const Token& t, std::size_t next) {
    switch (t.op) {
      case Op::Literal: out_ += t.text; return next;
      case Op::Format: {
        if (t.format.conversion == 's') {
          auto text = pop_string(t);
          if (!text) return std::unexpected(text.error());
          if (t.format.precision && text->size() > *t.format.precision) {
            text->resize(*t.format.precision);
          }
          out_ += pad(std::move(*text), t.format.width, t.format.left);
          return next;
        }
        auto n = pop_number(t);
        if (!n) return std::unexpected(n.error());
        out_ += format_number(t.format, *n);
        return next;
      }
      case Op::Char: {
        auto n = pop_number(t);
        if (!n) return std::unexpected(n.error());
        // The number 0 is written as the byte 0x80, which terminals take as a NUL; any other
        // number whose low byte is 0 ends the sequence, which is a NUL-terminated string.
        if (*n == 0) {
          out_ += '\x80';
          return next;
        }
        const auto byte = static_cast<unsigned char>(static_cast<std::uint32_t>(*n) & 0xFFu);
        if (byte == 0) return END;
        out_ += static_cast<char>(byte);
        return next;
      }
      case Op::PushParam: push(params_[static_cast<std::size_t>(t.value)]); return next;
      case Op::SetVar: variable(t.value) = pop(); return next;
      case Op::GetVar: push(variable(t.value)); return next;
      case Op::PushConst: push(t.value); return next;
      case Op::StrLen: {
        auto text = pop_string(t);
        if (!text) return std::unexpected(text.error());
        push(static_cast<std::int32_t>(text->size()));
        return next;
      }
      case Op::Not:
      case Op::Complement: {
        auto n = pop_number(t);
        if (!n) return std::unexpected(n.error());
        push(t.op == Op::Not ? (*n == 0 ? 1 : 0) : ~*n);
        return next;
      }
      case Op::Increment:
        for (std::size_t k = 0; k < 2; ++k) {
          if (auto* n = std::get_if<std::int32_t>(&params_[k])) {
            *n = static_cast<std::int32_t>(static_cast<std::uint32_t>(*n) + 1u);
          }
        }
        return next;
      case Op::If:
      case Op::EndIf: return next;
      case Op::Then: {
        auto n = pop_number(t);
        if (!n) return std::unexpected(n.error());
        return *n != 0 ? next : t.jump;
      }
      case Op::Else: return t.jump;
      default: {
        auto b = pop_number(t);
        if (!b) return std::unexpected(b.error());
        auto a = pop_number(t);
        if (!a) return std::unexpected(a.error());
        auto r = binary(t, *a, *b);
        if (!r) return std::unexpected(r.error());
        push(*r);
        return next;
      }
    }
  }

  std::array<TerminfoValue, MAX_PARAMS> params_{};
  std::array<TerminfoValue, 26> dynamic_{};
  StaticVariables& statics_;
  std::vector<TerminfoValue> stack_;
  std::string out_;
};

}  // namespace

std::expected<std::string, std::string> expand_parameterized(std::string_view capability,
                                                             std::span<const TerminfoValue> params,
                                                             StaticVariables& statics) {
  if (params.size() > MAX_PARAMS) {
    return fail("more than nine parameters (" + std::to_string(params.size()) + ")");
  }
  auto tokens = tokenize(capability);
  if (!tokens) return std::unexpected(tokens.error());
  return Machine(params, statics).run(*tokens);
}

std::expected<std::string, std::string> expand_parameterized(
    std::string_view capability, std::span<const TerminfoValue> params) {
  StaticVariables statics;
  return expand_parameterized(capability, params, statics);
}

std::string remove_padding(std::string_view sequence) {
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string out;
  out.reserve(sequence.size());
  std::size_t i = 0;
  while (i < sequence.size()) {
    if (sequence.substr(i, 2) != "$<") {
      out += sequence[i++];
      continue;
    }
    std::size_t j = i + 2;
    std::size_t digits = 0;
    for (; j < sequence.size() && is_digit(sequence[j]); ++j) ++digits;
    if (j < sequence.size() && sequence[j] == '.') {
      ++j;
      if (j < sequence.size() && is_digit(sequence[j])) {
        ++j;
        ++digits;
      }
    }
    bool star = false, slash = false;
    while (j < sequence.size() &&
           ((sequence[j] == '*' && !star) || (sequence[j] == '/' && !slash))) {
      (sequence[j] == '*' ? star : slash) = true;
      ++j;
    }
    if (digits > 0 && j < sequence.size() && sequence[j] == '>') {
      i = j + 1;  // a delay: the terminal is given no bytes for it
    } else {
      out += sequence[i++];
    }
  }
  return out;
}

}  // namespace checkrun
