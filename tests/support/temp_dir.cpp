// Creating and removing temporary directories; whole-file reads and writes; the XML check.
#include "tests/support/temp_dir.hpp"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  // mkdtemp replaces the six X characters in place, so the pattern must be a writable string;
  // path_ takes it only after the call succeeds.
  std::string pattern = (std::filesystem::temp_directory_path() / "scenery-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, remove_all reports a failed removal without throwing from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this one test covers both steps.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool xml_well_formed(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) return false;
  const std::string command = "xmllint --noout '" + path.string() + "' >/dev/null 2>&1";
  // The shell returns 127 when xmllint is missing, which counts as false like a parse error.
  return std::system(command.c_str()) == 0;
}

}  // namespace testsupport
