// A file written beside its final place and put there in one step. Until
// commit() it is marked for deletion, so the system removes it when its
// handle closes: also when the program is ended half-way, nothing
// half-written stays behind. commit() flushes it to the disk and renames it
// over the file it replaces (a power cut leaves the old file or the new
// one, never an empty one).
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/unique_handle.h"

namespace update {

class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() = default;  // an uncommitted file goes with its handle

  // Creates `path` + ".tvpart" (replacing one a crash left, if the system
  // kept it at all).
  [[nodiscard]] bool open(const std::string& path);
  [[nodiscard]] bool write(std::string_view bytes);
  // Flushes and renames it to `path`; false (and the pending file gone)
  // when that fails.
  [[nodiscard]] bool commit();

  // The name it has until commit().
  static std::string pendingName(const std::string& path) { return path + ".tvpart"; }

 private:
  std::wstring target_;
  win32::unique_file file_;
};

}  // namespace update
