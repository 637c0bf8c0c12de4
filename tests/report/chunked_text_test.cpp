// Report text in bounded writes: the buffer's writes, and the writers' pieces made from a check's
// output larger than the bound, which reach the sink in writes of at most the bound and read as
// the whole piece would.
#include "runner/report/chunked_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/report/json_text.hpp"
#include "runner/report/json_writer.hpp"
#include "runner/report/junit_writer.hpp"
#include "runner/report/pretty_writer.hpp"
#include "runner/report/terse_writer.hpp"
#include "runner/report/text_decode.hpp"
#include "runner/report/xml_text.hpp"
#include "tests/report/report_fixture.hpp"

namespace checkrun {
namespace {

using testing::EventSink;
using testing::FailingSink;
using testing::Step;

struct ChunkCase {
  const char* name;
  std::vector<std::string> pieces;  ///< appended in order; "+c" pushes the one character c
  std::vector<std::string> writes;  ///< what reaches the sink, bound 4
};

const ChunkCase CHUNK_CASES[] = {
    {"nothing writes nothing", {}, {}},
    {"up to the bound is one write", {"ab", "cd"}, {"write:abcd"}},
    {"a long piece is cut at the bound",
     {"a", "bcdefghij"},
     {"write:abcd", "write:efgh", "write:ij"}},
    {"a character that fills it writes", {"abc", "+d", "e"}, {"write:abcd", "write:e"}},
    {"exactly twice the bound", {"abcdefgh"}, {"write:abcd", "write:efgh"}},
};

TEST(ChunkedText, WritesWhenTheBoundIsHeldAndTheRestAtFinish) {
  for (const ChunkCase& c : CHUNK_CASES) {
    SCOPED_TRACE(c.name);
    EventSink sink;
    std::string buffer;
    ChunkedText text(buffer, sink, false, 4);
    for (const std::string& piece : c.pieces) {
      if (piece.starts_with('+')) {
        text.push_back(piece[1]);
      } else {
        text.append(piece);
      }
    }
    ASSERT_TRUE(text.finish().has_value());
    EXPECT_EQ(sink.events, c.writes);
    EXPECT_TRUE(buffer.empty());
  }
  // Asked to, it flushes after every write; without a sink it only appends.
  EventSink flushed;
  std::string buffer;
  ChunkedText each(buffer, flushed, true, 4);
  each.append("abcdef");
  ASSERT_TRUE(each.finish().has_value());
  EXPECT_EQ(flushed.events, (std::vector<std::string>{"write:abcd", "flush", "write:ef", "flush"}));
  std::string whole;
  ChunkedText plain(whole);
  plain.append("abcdefghij");
  plain.push_back('k');
  ASSERT_TRUE(plain.finish().has_value());
  EXPECT_EQ(whole, "abcdefghijk");
}

TEST(ChunkedText, TheFirstErrorStopsTheWrites) {
  FailingSink sink(1);
  std::string buffer;
  ChunkedText text(buffer, sink, false, 4);
  text.append("abcdefghijkl");
  const IoResult r = text.finish();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().os_code, 32);
  EXPECT_EQ(sink.bytes(), "abcd");
}

// Output of two and a half bounds holding every kind of byte the formats treat apart, so that
// escapes and cut sequences fall on the bounds.
std::string large_output() {
  using namespace std::string_literals;
  const std::string pattern =
      "line \"q\" \\ \t\x1B[1m\x00 ]]> <? caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBE"
      " \xFF\xC3( \x7F end\n\n"s;
  std::string bytes;
  while (bytes.size() < WRITE_BOUND * 5 / 2) bytes += pattern;
  // A sequence cut short at the very end, right before the note.
  bytes += "\xE2\x82";
  return bytes;
}

// The writes' text joined; every write at most the bound.
std::string joined_writes(const EventSink& sink, std::size_t& writes) {
  std::string all;
  writes = 0;
  for (const std::string& event : sink.events) {
    if (!event.starts_with("write:")) continue;
    ++writes;
    EXPECT_LE(event.size() - 6, WRITE_BOUND);
    all += event.substr(6);
  }
  return all;
}

TEST(ChunkedText, WritersHandLargeOutputOverInBoundedWrites) {
  const std::string captured = large_output();
  const CheckDescriptor check = testing::named("tests::loud");
  const std::vector<Step> steps = {{testing::named("tests::quiet"), testing::passed(), {}, "x\n"},
                                   {check, testing::failed_with("why \x1B"), {}, captured}};
  const std::string name_line = "---- tests::loud stdout ----\n";
  const std::string pretty_block =
      name_line + decode_utf8_lossy(captured + "note: why \x1B") + "\n";
  const std::string json_member = ", \"stdout\": \"" + json_escape(decode_utf8_lossy(captured)) +
                                  "\", \"message\": \"why \\u001b\" }\n";
  const std::string junit_output =
      "<system-out>" + cdata_wrap(decode_utf8_lossy(captured)) + "</system-out></testcase>";

  EventSink pretty_sink;
  PrettyWriter pretty(pretty_sink);
  ASSERT_TRUE(testing::play_run(pretty, steps).result.has_value());
  std::size_t writes = 0;
  const std::string pretty_text = joined_writes(pretty_sink, writes);
  EXPECT_NE(pretty_text.find("\n" + pretty_block + "\nfailures:\n"), std::string::npos);
  // Each of the block's writes is flushed before the next piece.
  for (std::size_t i = 0; i + 1 < pretty_sink.events.size(); ++i) {
    if (pretty_sink.events[i].size() > 1000) {
      EXPECT_EQ(pretty_sink.events[i + 1], "flush");
    }
  }
  EXPECT_GE(writes, 3u + 3u);

  EventSink terse_sink;
  TerseWriter terse(terse_sink);
  ASSERT_TRUE(testing::play_run(terse, steps).result.has_value());
  EXPECT_NE(joined_writes(terse_sink, writes).find("\n" + pretty_block + "\nfailures:\n"),
            std::string::npos);

  EventSink json_sink;
  JsonWriter json(json_sink);
  ASSERT_TRUE(testing::play_run(json, steps).result.has_value());
  const std::string json_text = joined_writes(json_sink, writes);
  EXPECT_NE(json_text.find("\"name\": \"tests::loud\", \"event\": \"failed\"" + json_member),
            std::string::npos);
  // Only the long line is cut: the other five lines are one write each.
  EXPECT_EQ(writes, 5u + (json_member.size() + WRITE_BOUND) / WRITE_BOUND);

  EventSink junit_sink;
  JunitWriter junit(junit_sink);
  ASSERT_TRUE(testing::play_run(junit, steps).result.has_value());
  const std::string junit_text = joined_writes(junit_sink, writes);
  EXPECT_NE(junit_text.find(junit_output), std::string::npos);
  EXPECT_TRUE(junit_text.ends_with("<system-out/><system-err/></testsuite></testsuites>\n"));
  EXPECT_GE(writes, 1u + 3u);
}

}  // namespace
}  // namespace checkrun
