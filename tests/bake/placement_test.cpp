// Six-decimal float texts, placement lines, and the byte sinks they are written to.
#include "src/bin/scenery-bake/placement.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "tests/support/temp_dir.hpp"

namespace scenery {
namespace {

constexpr float FLT_MAX_VALUE = std::numeric_limits<float>::max();
constexpr float INF = std::numeric_limits<float>::infinity();

struct FloatCase {
  float value;
  std::string_view want;
};

const FloatCase FLOAT_CASES[] = {
    {1.234567f, "1.234567"},
    {12.34f, "12.340000"},
    {56.78f, "56.779999"},
    {9.01f, "9.010000"},
    {0.0f, "0.000000"},
    {-0.0f, "0.000000"},
    {1.0f, "1.000000"},
    {-1.0f, "-1.000000"},
    {0.5f, "0.500000"},
    {0.015625f, "0.015625"},
    // Exact halfway cases: k / 128 has seven decimals ending in 5; ties go to the even digit.
    {0.0078125f, "0.007812"},
    {0.0234375f, "0.023438"},
    {0.0390625f, "0.039062"},
    {0.0546875f, "0.054688"},
    {0.5078125f, "0.507812"},
    {-0.0078125f, "-0.007812"},
    {-0.0234375f, "-0.023438"},
    {1.0078125f, "1.007812"},
    // Near-halfway values that are not exact ties round by their exact binary value.
    {0.0000005f, "0.000000"},  // the nearest float is just below 5e-7
    {0.0000015f, "0.000002"},  // the nearest float is just above 1.5e-6
    {0.000001f, "0.000001"},
    {-0.0000001f, "-0.000000"},
    {-0.0000004f, "-0.000000"},
    {std::numeric_limits<float>::denorm_min(), "0.000000"},
    {-std::numeric_limits<float>::denorm_min(), "-0.000000"},
    {std::numeric_limits<float>::min(), "0.000000"},
    {16777216.0f, "16777216.000000"},
    {16777217.0f, "16777216.000000"},  // not representable: the nearest float
    {1e10f, "10000000000.000000"},
    {123456.789f, "123456.789062"},
    {FLT_MAX_VALUE, "340282346638528859811704183484516925440.000000"},
    {-FLT_MAX_VALUE, "-340282346638528859811704183484516925440.000000"},
    {INF, "inf"},
    {-INF, "-inf"},
    {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    {-std::numeric_limits<float>::quiet_NaN(), "NaN"},
    {std::numeric_limits<float>::signaling_NaN(), "NaN"},
};

// Fixed six places from the exact binary value, ties to even, no exponent, zero unsigned.
TEST(FormatF32SixSig, MatchesTable) {
  for (const FloatCase& c : FLOAT_CASES) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(format_f32_six_sig(c.value), c.want);
  }
}

// The largest float prints all 39 integer digits.
TEST(FormatF32SixSig, LargestFloatHasAllIntegerDigits) {
  const std::string text = format_f32_six_sig(FLT_MAX_VALUE);
  EXPECT_EQ(text.find('.'), 39u);
  EXPECT_EQ(text.find_first_of("eE"), std::string::npos);
}

// Every power of two prints without an exponent and with six places.
TEST(FormatF32SixSig, NeverUsesExponent) {
  for (int exponent = -149; exponent <= 127; ++exponent) {
    SCOPED_TRACE(exponent);
    const std::string text = format_f32_six_sig(std::ldexp(1.0f, exponent));
    EXPECT_EQ(text.find_first_of("eE+"), std::string::npos);
    ASSERT_GE(text.size(), 8u);
    EXPECT_EQ(text[text.size() - 7], '.');
  }
}

const Placement EXAMPLE = {0x02000123, 12.34f, 56.78f, 9.01f, 1.0f, 0.0f,
                           0.0f,       0.0f,   1.0f,   3,     5,    2};
constexpr std::string_view EXAMPLE_LINE =
    "{\"obj_id\":\"0x02000123\",\"x\":12.340000,\"y\":56.779999,\"z\":9.010000,\"qw\":1.000000,"
    "\"qx\":0.000000,\"qy\":0.000000,\"qz\":0.000000,\"scale\":1.000000,\"source_cell_x\":3,"
    "\"source_cell_y\":5,\"source_obj_idx\":2}\n";

std::string line_of(const Placement& p) {
  std::string out;
  BufferByteSink sink(out);
  auto written = write_placement_line(sink, p);
  EXPECT_TRUE(written.has_value());
  return out;
}

// The example placement gives the example line: 193 bytes and one line feed, at the end.
TEST(WritePlacementLine, MatchesExample) {
  const std::string line = line_of(EXAMPLE);
  EXPECT_EQ(line, EXAMPLE_LINE);
  EXPECT_EQ(line.size(), 193u);
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  EXPECT_EQ(line.find(' '), std::string::npos);
}

struct LineCase {
  std::string_view name;
  Placement placement;
  std::string_view want;
};

const LineCase LINE_CASES[] = {
    {"zero id",
     {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
     "{\"obj_id\":\"0x00000000\",\"x\":0.000000,\"y\":0.000000,\"z\":0.000000,\"qw\":1.000000,"
     "\"qx\":0.000000,\"qy\":0.000000,\"qz\":0.000000,\"scale\":1.000000,\"source_cell_x\":0,"
     "\"source_cell_y\":0,\"source_obj_idx\":0}\n"},
    {"upper-case id, largest counts",
     {0xA9B4, 1, 2, 3, 1, 0, 0, 0, 1, 4294967295u, 4294967295u, 4294967295u},
     "{\"obj_id\":\"0x0000A9B4\",\"x\":1.000000,\"y\":2.000000,\"z\":3.000000,\"qw\":1.000000,"
     "\"qx\":0.000000,\"qy\":0.000000,\"qz\":0.000000,\"scale\":1.000000,"
     "\"source_cell_x\":4294967295,\"source_cell_y\":4294967295,\"source_obj_idx\":4294967295}\n"},
    {"negative zeros",
     {0xFFFFFFFF, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, 1, 2, 3},
     "{\"obj_id\":\"0xFFFFFFFF\",\"x\":0.000000,\"y\":0.000000,\"z\":0.000000,\"qw\":0.000000,"
     "\"qx\":0.000000,\"qy\":0.000000,\"qz\":0.000000,\"scale\":0.000000,\"source_cell_x\":1,"
     "\"source_cell_y\":2,\"source_obj_idx\":3}\n"},
    {"tiny negative, nan, inf",
     {0xABCDEF12, -0.0000001f, -INF, INF, 0.0078125f, -1.5f, 0.0234375f, -0.0f,
      std::numeric_limits<float>::quiet_NaN(), 10, 0, 7},
     "{\"obj_id\":\"0xABCDEF12\",\"x\":-0.000000,\"y\":-inf,\"z\":inf,\"qw\":0.007812,"
     "\"qx\":-1.500000,\"qy\":0.023438,\"qz\":0.000000,\"scale\":NaN,\"source_cell_x\":10,"
     "\"source_cell_y\":0,\"source_obj_idx\":7}\n"},
};

// Each field in its place and form, whatever the values.
TEST(WritePlacementLine, MatchesTable) {
  for (const LineCase& c : LINE_CASES) {
    SCOPED_TRACE(std::string{c.name});
    EXPECT_EQ(line_of(c.placement), c.want);
  }
}

// Lines are appended to what the buffer already holds; the placement is not changed.
TEST(WritePlacementLine, AppendsToBuffer) {
  std::string out = "before\n";
  BufferByteSink sink(out);
  const Placement copy = EXAMPLE;
  ASSERT_TRUE(write_placement_line(sink, EXAMPLE).has_value());
  ASSERT_TRUE(write_placement_line(sink, EXAMPLE).has_value());
  EXPECT_EQ(out, "before\n" + std::string{EXAMPLE_LINE} + std::string{EXAMPLE_LINE});
  EXPECT_EQ(EXAMPLE, copy);
}

/// Accepts a number of writes, then fails every later one with `code`.
class FailingSink : public ByteSink {
 public:
  FailingSink(int accepted_writes, int code) : left_(accepted_writes), code_(code) {}
  std::expected<void, int> write(std::string_view bytes) override {
    ++calls;
    if (left_ == 0) return std::unexpected(code_);
    --left_;
    accepted.append(bytes);
    return {};
  }
  std::string accepted;
  int calls = 0;

 private:
  int left_;
  int code_;
};

// A sink failing at once gives the OS text, no context, no causes; nothing more is tried.
TEST(WritePlacementLine, FailingSinkStopsAtOnce) {
  FailingSink sink(0, EPIPE);
  auto written = write_placement_line(sink, EXAMPLE);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message(), "Broken pipe (os error 32)");
  EXPECT_TRUE(written.error().causes().empty());
  EXPECT_EQ(written.error().debug_form(), "Broken pipe (os error 32)");
  EXPECT_EQ(sink.calls, 1);
}

// Pieces go out in line order; a later failure leaves what was accepted and writes no more.
TEST(WritePlacementLine, FailureKeepsAcceptedPrefix) {
  std::size_t pieces = 0;
  for (int accepted = 1;; ++accepted) {
    FailingSink sink(accepted, ENOSPC);
    auto written = write_placement_line(sink, EXAMPLE);
    SCOPED_TRACE(accepted);
    EXPECT_TRUE(EXAMPLE_LINE.starts_with(sink.accepted));
    if (written) {
      EXPECT_EQ(sink.accepted, EXAMPLE_LINE);
      pieces = static_cast<std::size_t>(sink.calls);
      break;
    }
    EXPECT_EQ(written.error().message(), "No space left on device (os error 28)");
    EXPECT_EQ(sink.calls, accepted + 1);
    ASSERT_LT(accepted, 100);
  }
  EXPECT_GT(pieces, 1u);  // written as it goes, not as one buffered line
}

// Writing to /dev/full fails with the system's no-space text.
TEST(WritePlacementLine, DevFullFailsWithNoSpace) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full here";
  FdByteSink sink(fd);
  auto written = write_placement_line(sink, EXAMPLE);
  ::close(fd);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message(), "No space left on device (os error 28)");
  EXPECT_TRUE(written.error().causes().empty());
}

// A closed descriptor fails with its own OS error.
TEST(FdByteSink, ClosedDescriptorFails) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  ::close(fds[1]);
  FdByteSink sink(fds[1]);
  auto written = write_placement_line(sink, EXAMPLE);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message(), "Bad file descriptor (os error 9)");
}

// Everything written to a descriptor arrives, also more than a pipe holds at once.
TEST(FdByteSink, WritesEverythingThroughPipe) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string received;
  std::thread reader([&] {
    char buf[4096];
    ssize_t got;
    while ((got = ::read(fds[0], buf, sizeof buf)) > 0)
      received.append(buf, static_cast<std::size_t>(got));
  });
  std::string want;
  {
    FdByteSink sink(fds[1]);
    const std::string big(300000, 'x');
    EXPECT_TRUE(sink.write(big).has_value());
    want += big;
    for (int i = 0; i < 1000; ++i) {
      EXPECT_TRUE(write_placement_line(sink, EXAMPLE).has_value());
      want += EXAMPLE_LINE;
    }
    EXPECT_TRUE(sink.write("").has_value());
  }
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(received.size(), want.size());
  EXPECT_TRUE(received == want);
}

// Writes to a regular file land in the file, in order.
TEST(FdByteSink, WritesToFile) {
  const testsupport::TempDir tmp;
  const int fd = ::open(tmp.file("sink").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  FdByteSink sink(fd);
  ASSERT_TRUE(write_placement_line(sink, EXAMPLE).has_value());
  ASSERT_TRUE(write_placement_line(sink, EXAMPLE).has_value());
  std::string back(2 * EXAMPLE_LINE.size() + 10, '\0');
  const ssize_t got = ::pread(fd, back.data(), back.size(), 0);
  ::close(fd);
  ASSERT_GE(got, 0);
  back.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(back, std::string{EXAMPLE_LINE} + std::string{EXAMPLE_LINE});
}

}  // namespace
}  // namespace scenery
