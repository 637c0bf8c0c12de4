// A temporary directory for one test, whole-file reads and writes, and the XML check of a file.
#ifndef TESTS_SUPPORT_TEMP_DIR_HPP
#define TESTS_SUPPORT_TEMP_DIR_HPP

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

/// A fresh directory under the system's temporary directory, removed with everything in it.
/// Only its owner can enter it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// The path of `name` inside the directory, as text.
  std::string file(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

/// Writes `bytes` to `path`, creating the parent directories; throws when it cannot.
void write_file(const std::filesystem::path& path, std::string_view bytes);

/// The whole file, or the empty string when it cannot be read.
std::string read_file(const std::filesystem::path& path);

/// Whether `xmllint --noout` takes the file as well-formed XML; false when it does not, and when
/// the file or the tool is missing.
bool xml_well_formed(const std::filesystem::path& path);

}  // namespace testsupport

#endif
