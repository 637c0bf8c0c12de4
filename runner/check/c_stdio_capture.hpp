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
// The two streams belong to the runner and are shared by every check running at once, so the
// program's own code cannot close, reopen or buffer them: every program linking the runner has
// its references to fclose, freopen, setvbuf, setbuf, setbuffer and setlinebuf routed through
// c_stdio_capture.cpp, which leaves the runner's streams as they are (fclose does nothing,
// freopen fails with EPERM, a buffer is refused: setvbuf fails for _IOFBF and _IOLBF, the
// others do nothing) and hands every other stream to the C library. A check that puts a stream of
// its own in place of stdout or stderr has the runner's put back when it ends.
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

/// Puts the runner's streams back in stdout and stderr where a check replaced them, flushing
/// nothing: a stream the check put there is the check's, and may hold a buffer that ended with
/// it. Called when a check ends.
void reclaim_c_stdio();

}  // namespace checkrun

#endif
