/*
 * Writes a file under a pending name through a handle that marks it for deletion. Only commit()
 * clears the mark and renames the open file onto the target, so an abandoned or failed write
 * leaves nothing behind. open(), write() and commit() are meant to be called in that order, and
 * commit() always closes the handle.
 */
#include "update/win32/pending_file.h"

#include <algorithm>
#include <vector>

#include "common/text.h"

namespace update {
namespace {

bool setDeleteOnClose(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

bool renameOpenFile(HANDLE file, const std::wstring& target) {
  // FILE_RENAME_INFO already holds one wchar_t, so the zero-filled buffer keeps one spare after
  // the name. A 10-character target gives FileNameLength 20.
  std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::copy(target.begin(), target.end(), rename->FileName);
  return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())) != FALSE;
}

}  // namespace

bool PendingFile::open(const std::string& path) {
  target_ = text::widen(path);
  // Share mode 0 keeps other openers out. DELETE access is what setDeleteOnClose and the rename
  // need.
  file_.reset(CreateFileW(text::widen(pendingName(path)).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file_) return false;
  if (setDeleteOnClose(file_.get(), true)) return true;
  // Without the mark it cannot be left to the system: not used at all.
  file_.reset();
  DeleteFileW(text::widen(pendingName(path)).c_str());
  return false;
}

bool PendingFile::write(std::string_view bytes) {
  if (!file_) return false;
  while (!bytes.empty()) {
    // WriteFile takes a DWORD count, so the bytes go in pieces of at most 1 GiB. A write of 0
    // bytes ends the loop rather than repeating it forever.
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 30));
    DWORD written = 0;
    if (!WriteFile(file_.get(), bytes.data(), piece, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool PendingFile::commit() {
  if (!file_) return false;
  // The mark is cleared only after the flush. It is set again when the rename fails, so closing
  // the handle then removes the pending file.
  bool done = FlushFileBuffers(file_.get()) && setDeleteOnClose(file_.get(), false);
  if (done && !renameOpenFile(file_.get(), target_)) {
    setDeleteOnClose(file_.get(), true);
    done = false;
  }
  file_.reset();
  return done;
}

}  // namespace update
