// Whether this build runs under a sanitizer, which takes the fatal signals and SIGTERM from the
// runner and reports crashes in bytes of its own.
#ifndef TESTS_SUPPORT_SANITIZED_HPP
#define TESTS_SUPPORT_SANITIZED_HPP

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool SANITIZED = true;
#else
inline constexpr bool SANITIZED = false;
#endif

}  // namespace testsupport

#endif
