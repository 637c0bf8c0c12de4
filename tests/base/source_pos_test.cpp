// Source positions: the caller's line and column, the path relative to the source tree.
#include <gtest/gtest.h>

#include <cstdint>

#include <checkrun/checkrun.hpp>

namespace {

// The path comes from the build's source root, never the absolute path the compiler was given.
TEST(Here, PathRelativeToTheSourceTree) {
  constexpr checkrun::SourcePos pos = checkrun::here();
  EXPECT_EQ(pos.line, static_cast<std::uint32_t>(__LINE__ - 1));
  EXPECT_EQ(pos.path, "tests/base/source_pos_test.cpp");
  EXPECT_GT(pos.col, 0u);
}

TEST(Here, OnlyPathsUnderTheRootLoseIt) {
  EXPECT_EQ(checkrun::detail::source_relative("/src/p/x.cpp", "/src/p/"), "x.cpp");
  EXPECT_EQ(checkrun::detail::source_relative("/elsewhere/x.cpp", "/src/p/"), "/elsewhere/x.cpp");
  EXPECT_EQ(checkrun::detail::source_relative("/src/px.cpp", "/src/p/"), "/src/px.cpp");
  EXPECT_EQ(checkrun::detail::source_relative("/src/p/x.cpp", ""), "/src/p/x.cpp");
}

}  // namespace
