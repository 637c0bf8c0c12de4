// Whole writes to a descriptor and whole reads of a file, on plain POSIX descriptors.
#ifndef LIB_FD_IO_HPP
#define LIB_FD_IO_HPP

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace checkrun {

/// Writes all bytes to the descriptor, retrying interrupted and short writes. Fails with the
/// errno of the first failed write, or EIO for a write that accepts nothing (which would
/// otherwise loop for ever); bytes already accepted stay written.
std::expected<void, int> write_all(int fd, std::string_view bytes);

/// The whole content of the file at `path`, or the errno of the failed open or read.
/// Interrupted calls are retried.
std::expected<std::string, int> read_whole_file(const std::filesystem::path& path);
/// The same for a path given as text, which spares parsing it into components.
std::expected<std::string, int> read_whole_file(const char* path);

}  // namespace checkrun

#endif
