// What the agent remembers of recent changes so that files the watch did not
// report can be found again without reporting any file twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "agent/path_key.h"

namespace agent {

// The paths most recently taken as new, compared as Windows compares names
// (pathKey), in at most `capacityBytes` (the oldest are forgotten first);
// turns of paths erased meanwhile never take more than as much again.
class SeenPaths {
 public:
  // What one remembered path costs beside its text (tree node, turn, stamps).
  static constexpr size_t kEntryOverhead = 96;

  explicit SeenPaths(size_t capacityBytes) : capacityBytes_(capacityBytes) {}

  // False when the path is already known.
  bool insert(const std::string& path);
  // The path is gone, and so is everything below it (a folder deleted or
  // renamed away): a file made there again is new again.
  void eraseTree(const std::string& path);
  bool contains(const std::string& path) const { return stamps_.count(pathKey(path)) != 0; }
  size_t size() const { return stamps_.size(); }
  size_t bytes() const { return bytes_ - staleBytes_; }

 private:
  static size_t cost(const std::string& key) { return key.size() + kEntryOverhead; }
  void forgetOldest();
  void dropStaleTurns();
  void compact();

  size_t capacityBytes_;
  size_t bytes_ = 0;  // what stamps_ and order_ hold
  uint64_t nextStamp_ = 0;
  std::map<std::string, uint64_t> stamps_;  // path key -> when it was inserted; ordered for subtrees
  std::deque<std::pair<std::string, uint64_t>> order_;  // oldest first; erased ones stay until they come up
  size_t staleBytes_ = 0;  // the part of order_ whose turns are no longer in use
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
