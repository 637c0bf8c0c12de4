// Checks that decide while they run that they cannot run here.
#define CHECKRUN_MODULE "skips"
#include <checkrun/checkrun.hpp>

namespace {

void need_device(const char* path) {
  checkrun::print("probing ");
  checkrun::print(path);
  checkrun::print("\n");
  // The std::string is needed because two char pointers cannot be added.
  checkrun::skip("no device at " + std::string(path));
}

}  // namespace

CHECKRUN_CHECK(in_the_body) {
  checkrun::skip("no network");
  CHECKRUN_TRUE(false, "never reached");
}

CHECKRUN_CHECK(in_a_helper) {
  need_device("/dev/ring0");
  // Would fail the check if the skip ended only the helper.
  CHECKRUN_TRUE(false, "never reached");
}

CHECKRUN_CHECK(on_a_thread) {
  // Joined at once, so the skip comes while the check is still running.
  checkrun::start_thread([] { checkrun::skip("no second core"); }).join();
}

CHECKRUN_CHECK(after_a_failure) {
  // 2 against 3 fails first, before the skip.
  CHECKRUN_EXPECT_EQ(1 + 1, 3);
  checkrun::skip("too late to skip");
}

CHECKRUN_CHECK(passes) { CHECKRUN_EQ(2 + 2, 4); }
