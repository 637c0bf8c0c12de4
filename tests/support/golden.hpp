// Comparing a text with a golden file of tests/golden/.
#ifndef TESTS_SUPPORT_GOLDEN_HPP
#define TESTS_SUPPORT_GOLDEN_HPP

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace testsupport {

/// The path of tests/golden/<name> in the source tree.
std::string golden_path(std::string_view name);

/// The golden file's bytes; a test failure when the file is missing or empty.
std::string golden(std::string_view name);

/// Whether `actual` equals the golden file byte for byte; on a difference the message names the
/// file and the first line that differs. With SCENERY_UPDATE_GOLDEN=1 in the environment the
/// file is rewritten with `actual` first, for review.
::testing::AssertionResult matches_golden(std::string_view name, std::string_view actual);

}  // namespace testsupport

#endif
