// Which sanitizer runtimes the including file is compiled with. GCC says so with predefined
// macros, clang through __has_feature.
#ifndef RUNNER_BASE_SANITIZERS_HPP
#define RUNNER_BASE_SANITIZERS_HPP

#if defined(__SANITIZE_THREAD__)
#define CHECKRUN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CHECKRUN_THREAD_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(CHECKRUN_THREAD_SANITIZER)
#define CHECKRUN_SIGNAL_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(undefined_behavior_sanitizer)
#define CHECKRUN_SIGNAL_SANITIZER 1
#endif
#endif

namespace checkrun {

/// Built with ThreadSanitizer.
#if defined(CHECKRUN_THREAD_SANITIZER)
inline constexpr bool THREAD_SANITIZER = true;
#else
inline constexpr bool THREAD_SANITIZER = false;
#endif

/// Built with a sanitizer whose runtime handles fatal signals and reports them itself.
#if defined(CHECKRUN_SIGNAL_SANITIZER)
inline constexpr bool SIGNAL_SANITIZER = true;
#else
inline constexpr bool SIGNAL_SANITIZER = false;
#endif

}  // namespace checkrun

#undef CHECKRUN_THREAD_SANITIZER
#undef CHECKRUN_SIGNAL_SANITIZER

#endif
