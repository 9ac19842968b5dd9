// Lists the folders of a walk ahead of it, on a thread of its own, in the
// order the walk will enter them: the walk then finds each listing ready, and
// the listing overlaps what the scan does meanwhile (the process and database
// phases, digests of candidate files). A bounded number of listings wait.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"

namespace scan {

class FolderReadAhead {
 public:
  // A folder's entries, shared by the lister and the walk.
  using Entries = std::shared_ptr<const std::vector<platform::FolderEntry>>;
  // Whether the walk enters the folder `entry` found at `path`.
  using Enterable = std::function<bool(const std::string& path, const platform::FolderEntry& entry)>;

  // Starts listing `top` and, depth first in listing order, every folder
  // below it that `enterable` admits. `stop` set ends the listing early.
  FolderReadAhead(platform::FileSystem& files, std::string top, Enterable enterable,
                  const std::atomic<int>& stop);
  // Ends the listing thread (at its next folder) and joins it.
  ~FolderReadAhead();
  FolderReadAhead(const FolderReadAhead&) = delete;
  FolderReadAhead& operator=(const FolderReadAhead&) = delete;

  // The entries of `folder`, the next folder of the walk. A folder that is not
  // the one listed next (the walk went another way) is listed here instead.
  Entries entries(const std::string& folder);
  const std::string& top() const { return top_; }
  static Entries listNow(platform::FileSystem& files, const std::string& folder);

 private:
  struct Listing {
    std::string folder;
    Entries entries;
  };
  // Listings that may wait at once: about a few megabytes of names.
  static constexpr size_t kMaxWaitingEntries = 1 << 16;
  static constexpr size_t kMaxWaitingFolders = 1 << 13;

  void listAll(const std::string& top);
  bool deliver(Listing listing);  // false when the walk no longer wants listings

  platform::FileSystem& files_;
  const std::string top_;
  Enterable enterable_;
  const std::atomic<int>& stop_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Listing> ready_;
  size_t waitingEntries_ = 0;
  bool finished_ = false;   // every listing delivered (or the listing stopped)
  bool abandoned_ = false;  // the walk went its own way or ended
  std::thread lister_;
};

}  // namespace scan
