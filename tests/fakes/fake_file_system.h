// In-memory FileSystem for native unit tests: a tree of folders and files
// under Windows paths ("C:\a\b"), names matched without regard to ASCII case
// as Windows does, entries listed in the order they were added.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace fakes {

class FakeFileSystem final : public platform::FileSystem {
 public:
  // Adds a file (and its missing folders).
  void addFile(const std::string& path, uint64_t size, uint32_t attributes = 0);
  // A file with these bytes (one added by size alone reads as that many zeros).
  void addFileWithContent(const std::string& path, std::string bytes, uint32_t attributes = 0);
  void addFolder(const std::string& path, uint32_t attributes = platform::kAttributeDirectory);
  // A folder link whose listing shows the entries of `target`.
  void addFolderLink(const std::string& path, const std::string& target);
  // The creation time the listing reports for an entry (0 unless set).
  void setCreated(const std::string& path, uint64_t created) { nodes_[lower(path)].created = created; }
  // Paths whose folder cannot be listed, or whose file cannot be deleted.
  void denyListing(const std::string& path) { deniedListing_.push_back(lower(path)); }
  // Bytes that new files may still take; writes beyond them fail as on a full disk.
  void setFreeSpace(uint64_t bytes) { freeSpace_ = bytes; }
  // The bytes of a file (its zeros when it was added by size alone).
  std::string content(const std::string& path) const;

  bool listFolder(const std::string& folder,
                  const std::function<bool(const platform::FolderEntry&)>& visit) override;
  bool exists(const std::string& path) override;
  std::optional<uint32_t> attributes(const std::string& path) override;
  std::optional<uint64_t> fileSize(const std::string& path) override;
  bool deleteFile(const std::string& path) override;
  bool removeFolder(const std::string& path) override;
  std::unique_ptr<platform::FileReader> openForReading(const std::string& path) override;
  std::unique_ptr<platform::FileWriter> createFile(const std::string& path) override;
  bool createFolder(const std::string& path) override;
  bool rename(const std::string& from, const std::string& to) override;
  std::optional<platform::FileTimes> fileTimes(const std::string& path) override;
  bool setFileTimes(const std::string& path, const platform::FileTimes& times) override;
  bool setAttributes(const std::string& path, uint32_t attributes) override;

  int listings() const { return listings_.load(); }
  // The paths opened for reading, in order (files may be read on several threads).
  std::vector<std::string> opened() const;
  // Called before each read of a file opened for reading, with its path, on
  // the reading thread.
  void onRead(std::function<void(const std::string& path)> hook) { onRead_ = std::move(hook); }

 private:
  struct Node {
    std::string name;  // as added
    uint32_t attributes = 0;
    uint64_t size = 0;
    uint64_t created = 0;
    std::string linkTarget;
    std::string content;  // used when its size matches
    platform::FileTimes times;
  };
  friend class FakeFileWriter;
  static std::string lower(const std::string& path);
  static std::string parentOf(const std::string& path);
  void ensureFolder(const std::string& path);

  std::map<std::string, Node> nodes_;                          // lower-case path -> node
  std::map<std::string, std::vector<std::string>> children_;  // lower-case folder -> paths
  std::vector<std::string> deniedListing_;
  std::atomic<int> listings_{0};
  mutable std::mutex openedMutex_;
  std::vector<std::string> opened_;
  uint64_t freeSpace_ = UINT64_MAX;
  std::function<void(const std::string& path)> onRead_;
};

}  // namespace fakes
