// Capture of the C library's standard output and standard error.
//
// printf, puts and fprintf(stdout|stderr, ...) print through the C library's stdout and stderr.
// These are replaced by streams of the C library's own making (fopencookie) whose every write
// goes through the same per-thread dispatch as std::cout and std::cerr (capture.hpp): into the
// calling thread's capture target, else straight to descriptor 1 or 2. The streams are
// unbuffered, so bytes never wait in a buffer that threads of different checks share, and output
// keeps its order with std::cout and checkrun::print. Direct writes to the descriptors are not
// captured, as ever.
//
// Such a stream has no descriptor of its own (fileno gives -1) and takes no wide characters
// (wprintf fails on it): the C library makes streams of this kind for bytes only.
#ifndef RUNNER_CHECK_C_STDIO_CAPTURE_HPP
#define RUNNER_CHECK_C_STDIO_CAPTURE_HPP

namespace checkrun {

/// Writes out what the streams hold, then replaces stdout and stderr. A stream that is not the
/// C library's stream on its own descriptor (one the program replaced before the run) is left
/// as it is. Idempotent; called once at start-up, before any check runs.
void install_c_stdio_capture();

/// Writes out, on the calling thread and so into its capture target, whatever stdout and stderr
/// hold: nothing, unless a check gave one of them a buffer (setvbuf). Called when a check ends,
/// before its output is taken.
void flush_c_stdio();

}  // namespace checkrun

#endif
