/*
 * Gives each test a folder of its own below the system's temp folder and removes it with its
 * contents when the TempDir goes. The path is kept as UTF-8 with a separator at the end, so
 * `file(name)` is a plain concatenation. Also holds small file and environment helpers that tests
 * share.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "common/file_io.h"
#include "common/text.h"

namespace testing_support {
namespace fs = std::filesystem;

namespace {
fs::path toPath(const std::string& utf8) {
  // Built from UTF-8 code units so non-ASCII names are not read in the narrow code page.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
}  // namespace

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  // The random number keeps two test processes apart; the counter keeps TempDirs of one process
  // apart, giving names ending `-0`, `-1` and so on.
  const fs::path base = fs::temp_directory_path() /
                        ("torvane-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
  fs::create_directories(base);
  const std::u8string u8 = base.u8string();
  path_.assign(u8.begin(), u8.end());
  path_ += static_cast<char>(fs::path::preferred_separator);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload means a failed removal is ignored and the destructor never throws.
  fs::remove_all(toPath(path_), ec);
}

void writeFile(const std::string& path, const std::string& bytes) {
  // ASSERT_TRUE returns only from writeFile; the calling test goes on after the failure is
  // recorded.
  ASSERT_TRUE(fileio::writeWholeFile(path, bytes)) << path;
}

std::string readFile(const std::string& path) {
  std::string bytes;
  // The result is not checked: an unreadable file gives what `bytes` holds then.
  fileio::readWholeFile(path, &bytes);
  return bytes;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and one set to an empty value look the same.
  return value ? value : "";
}

}  // namespace testing_support
