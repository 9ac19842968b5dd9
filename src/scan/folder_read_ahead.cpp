/*
 * A lister thread walks the tree depth first and queues each listing under one mutex and condition
 * variable, and the walk's calls to entries take listings from the front. deliver holds the lister
 * back while too many entries or folders wait, and entries hands over the front listing only when
 * it is for the folder asked for. A mismatch sets abandoned_, which makes deliver refuse and the
 * lister end; from then on the walk lists each folder itself.
 */
#include "scan/folder_read_ahead.h"

#include <utility>

#include "common/windows_path.h"

namespace scan {

FolderReadAhead::FolderReadAhead(platform::FileSystem& files, std::string top, Enterable enterable,
                                 const std::atomic<int>& stop)
    : files_(files), top_(std::move(top)), enterable_(std::move(enterable)), stop_(stop) {
  lister_ = std::thread([this] { listAll(top_); });
}

FolderReadAhead::~FolderReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
  }
  changed_.notify_all();
  lister_.join();
}

// The walk's own order: a folder's listing, then for each entry that is
// entered, that folder's listing and everything below it, before the next
// entry.
void FolderReadAhead::listAll(const std::string& top) {
  struct Frame {
    std::string folder;
    Entries entries;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  auto list = [&](const std::string& folder) {
    Entries entries = listNow(files_, folder);
    // The listing is delivered before its folder is pushed, so a parent's listing always precedes
    // its children's.
    if (!deliver({folder, entries})) return false;
    stack.push_back({folder, std::move(entries)});
    return true;
  };
  bool going = list(top);
  while (going && !stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.entries->size()) {
      stack.pop_back();
      continue;
    }
    if (stop_.load(std::memory_order_relaxed) == 1) break;
    const platform::FolderEntry& entry = (*frame.entries)[frame.next++];
    const std::string path = winpath::join(frame.folder, entry.name);
    // push_back may reallocate the stack and leave `frame` dangling, which is why it is taken anew
    // at the top of each pass.
    if (enterable_(path, entry)) going = list(path);  // `frame` may move
  }
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

bool FolderReadAhead::deliver(Listing listing) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] {
    return abandoned_ || (waitingEntries_ < kMaxWaitingEntries && ready_.size() < kMaxWaitingFolders);
  });
  if (abandoned_) return false;
  waitingEntries_ += listing.entries->size();
  ready_.push_back(std::move(listing));
  changed_.notify_all();
  return true;
}

FolderReadAhead::Entries FolderReadAhead::listNow(platform::FileSystem& files, const std::string& folder) {
  return std::make_shared<const std::vector<platform::FolderEntry>>(platform::folderEntries(files, folder));
}

FolderReadAhead::Entries FolderReadAhead::entries(const std::string& folder) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waiting for finished_ too keeps the walk from blocking forever once the lister has ended
    // without listing this folder.
    changed_.wait(lock, [&] { return abandoned_ || finished_ || !ready_.empty(); });
    if (!abandoned_ && !ready_.empty() && ready_.front().folder == folder) {
      Listing listing = std::move(ready_.front());
      ready_.pop_front();
      waitingEntries_ -= listing.entries->size();
      changed_.notify_all();
      return std::move(listing.entries);
    }
    // Out of step (or the listing ended): the walk lists for itself from now on.
    abandoned_ = true;
    ready_.clear();
    waitingEntries_ = 0;
  }
  changed_.notify_all();
  return listNow(files_, folder);
}

}  // namespace scan
