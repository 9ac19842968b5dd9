// What the agent remembers of recent changes so that files the watch did not
// report can be found again without reporting any file twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace agent {

// The paths most recently taken as new, at most `capacity` of them (the
// oldest are forgotten first).
class SeenPaths {
 public:
  explicit SeenPaths(size_t capacity) : capacity_(capacity) {}

  // False when the path is already known.
  bool insert(const std::string& path);
  // The path is gone: a file made there again is new again.
  void erase(const std::string& path);
  bool contains(const std::string& path) const { return stamps_.count(path) != 0; }
  size_t size() const { return stamps_.size(); }

 private:
  void compact();

  size_t capacity_;
  uint64_t nextStamp_ = 0;
  std::unordered_map<std::string, uint64_t> stamps_;  // path -> when it was inserted
  std::deque<std::pair<std::string, uint64_t>> order_;  // oldest first; erased ones stay until they come up
};

// Folders in which new entries appeared, with the time of the latest one.
class ActiveFolders {
 public:
  explicit ActiveFolders(size_t capacity) : capacity_(capacity) {}

  void touch(const std::string& folder, uint64_t time);
  // Folders touched at or after `since`, in no particular order.
  std::vector<std::string> since(uint64_t since) const;

 private:
  size_t capacity_;
  std::unordered_map<std::string, uint64_t> latest_;
};

// The folder part of a full path ("C:\a\b.txt" -> "C:\a"; "C:\b.txt" -> "C:\").
std::string folderOf(const std::string& path);
// `name` inside `folder` (which may end in "\").
std::string childPath(const std::string& folder, const std::string& name);

}  // namespace agent
