/*
 * Implements the file-system port over Win32 calls on wide extended-length paths, with every path
 * passing through nativePath first. Enumeration and attribute queries pass Windows attributes on,
 * except that portAttributes keeps the reparse-point bit only for name surrogates. This is how the
 * port's FolderEntry::isLink sees only junctions, links and mount points. Reading, writing and
 * file-time work goes through owned handles, with small reader and writer classes wrapping them
 * for the port. Failures come back as false, nullopt or null; no call throws.
 */
#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include "common/text.h"
#include "common/windows_path.h"
#include "platform/win32/unique_handle.h"

namespace win32 {
namespace {

// The UTF-8 path is put in extended-length form and then widened, which lets the calls reach names
// that the contract says the Win32 path rules would otherwise alter.
std::wstring nativePath(const std::string& path) {
  return text::widen(winpath::extendedLength(path));
}

// Junctions, symbolic links and mount points are name surrogates; only they
// count as links.
uint32_t portAttributes(DWORD attributes, DWORD reparseTag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !IsReparseTagNameSurrogate(reparseTag))
    attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT);
  return attributes;
}

}  // namespace

bool Win32FileSystem::listFolder(const std::string& folder,
                                 const std::function<bool(const platform::FolderEntry&)>& visit) {
  WIN32_FIND_DATAW data;
  // The pattern folder\* lists every entry, "." and ".." included. FindExInfoBasic leaves out the
  // short name, and FIND_FIRST_EX_LARGE_FETCH asks for larger batches per call.
  unique_hfind find(FindFirstFileExW(nativePath(winpath::join(folder, "*")).c_str(),
                                     FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
  // Only a failed first call counts as failure; a failing FindNextFileW just ends the walk, and
  // the result is still true.
  if (!find) return false;
  // One entry is reused for every item, so visit must copy whatever it keeps beyond the call.
  platform::FolderEntry entry;
  do {
    entry.name = text::narrow(data.cFileName);
    // dwReserved0 holds the reparse tag when the reparse-point attribute is set.
    entry.attributes = portAttributes(data.dwFileAttributes, data.dwReserved0);
    entry.size = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                     ? 0
                     : (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    entry.created = (static_cast<uint64_t>(data.ftCreationTime.dwHighDateTime) << 32) |
                    data.ftCreationTime.dwLowDateTime;
    // A visit that returns false stops the enumeration early, and this still counts as success.
    if (!visit(entry)) break;
  } while (FindNextFileW(find.get(), &data));
  return true;
}

bool Win32FileSystem::exists(const std::string& path) {
  return GetFileAttributesW(nativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<uint32_t> Win32FileSystem::attributes(const std::string& path) {
  const std::wstring native = nativePath(path);
  const DWORD attributes = GetFileAttributesW(native.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return attributes;
  // The reparse tag tells a link from other reparse points.
  WIN32_FIND_DATAW data;
  unique_hfind find(FindFirstFileExW(native.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                     nullptr, 0));
  // When the tag cannot be read, a mount point is assumed; that is a name surrogate, so the entry
  // counts as a link and is not walked through.
  return portAttributes(attributes, find ? data.dwReserved0 : IO_REPARSE_TAG_MOUNT_POINT);
}

std::optional<uint64_t> Win32FileSystem::fileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(nativePath(path).c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool Win32FileSystem::deleteFile(const std::string& path) {
  return DeleteFileW(nativePath(path).c_str()) != 0;
}

bool Win32FileSystem::removeFolder(const std::string& path) {
  return RemoveDirectoryW(nativePath(path).c_str()) != 0;
}

namespace {

class Win32FileReader final : public platform::FileReader {
 public:
  explicit Win32FileReader(unique_file file) : file_(std::move(file)) {}
  size_t read(void* buffer, size_t size) override {
    DWORD got = 0;
    // ReadFile takes a DWORD count, so one call reads at most 0x40000000 bytes; a shorter read is
    // fine, because readWholeFile keeps calling until it gets 0.
    const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    // A failed read reports 0, which callers cannot tell apart from the end of the file.
    if (!ReadFile(file_.get(), buffer, want, &got, nullptr)) return 0;
    return got;
  }

 private:
  unique_file file_;
};

}  // namespace

std::unique_ptr<platform::FileReader> Win32FileSystem::openForReading(const std::string& path) {
  // Without FILE_FLAG_BACKUP_SEMANTICS, CreateFileW cannot open a folder, which is how this call
  // refuses folders.
  unique_file file(CreateFileW(nativePath(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return nullptr;
  return std::make_unique<Win32FileReader>(std::move(file));
}

namespace {

class Win32FileWriter final : public platform::FileWriter {
 public:
  explicit Win32FileWriter(unique_file file) : file_(std::move(file)) {}
  bool write(const void* bytes, size_t size) override {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
      const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
      DWORD done = 0;
      // A short write also counts as failure, so a full disk gives false and not a partial
      // success.
      if (!WriteFile(file_.get(), next, want, &done, nullptr) || done != want) return false;
      next += done;
      size -= done;
    }
    return true;
  }
  bool commit() override {
    // The handle is closed even when the flush failed; release() hands it over to CloseHandle so
    // unique_file does not close it a second time.
    const bool flushed = FlushFileBuffers(file_.get()) != 0;
    return CloseHandle(file_.release()) != 0 && flushed;
  }

 private:
  unique_file file_;
};

FILETIME fileTime(uint64_t value) {
  // Splits the 100 ns count into the low and high halves that FILETIME holds.
  return {static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

uint64_t timeValue(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// A handle on the file or folder itself (a link is not followed).
unique_file openEntry(const std::string& path, DWORD access) {
  return unique_file(CreateFileW(nativePath(path).c_str(), access,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

}  // namespace

std::unique_ptr<platform::FileWriter> Win32FileSystem::createFile(const std::string& path) {
  // CREATE_NEW fails when the file exists already, and share mode 0 keeps other openers out while
  // it is being written.
  unique_file file(CreateFileW(nativePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return nullptr;
  return std::make_unique<Win32FileWriter>(std::move(file));
}

bool Win32FileSystem::createFolder(const std::string& path) {
  return CreateDirectoryW(nativePath(path).c_str(), nullptr) != 0;
}

bool Win32FileSystem::rename(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists, and WRITE_THROUGH returns
  // only once the move has reached the disk.
  return MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

std::optional<platform::FileTimes> Win32FileSystem::fileTimes(const std::string& path) {
  const unique_file entry = openEntry(path, FILE_READ_ATTRIBUTES);
  FILETIME created, accessed, written;
  if (!entry || !GetFileTime(entry.get(), &created, &accessed, &written)) return std::nullopt;
  return platform::FileTimes{timeValue(created), timeValue(accessed), timeValue(written)};
}

bool Win32FileSystem::setFileTimes(const std::string& path, const platform::FileTimes& times) {
  const unique_file entry = openEntry(path, FILE_WRITE_ATTRIBUTES);
  const FILETIME created = fileTime(times.created), accessed = fileTime(times.accessed),
                 written = fileTime(times.written);
  // All three times are written, so a caller who wants to change only one must pass the other two
  // as fileTimes read them.
  return entry && SetFileTime(entry.get(), &created, &accessed, &written) != 0;
}

bool Win32FileSystem::setAttributes(const std::string& path, uint32_t attributes) {
  // The whole attribute set is replaced, not merged with the current one.
  return SetFileAttributesW(nativePath(path).c_str(), attributes) != 0;
}

}  // namespace win32
