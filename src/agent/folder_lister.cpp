/*
 * Runs three kinds of listing job through runListJob, which hands each entry to a callback and
 * checks a stop callback. InlineLister runs a job at once into its own queue. BackgroundLister
 * queues jobs for one worker thread, which puts entries into a byte-bounded queue under a single
 * mutex and blocks while the queue is full; take drains it. Destruction sets both stop flags,
 * wakes both waits and joins the thread.
 */
#include "agent/folder_lister.h"

#include "agent/recent_paths.h"

namespace agent {
namespace {

class OwnPaths final : public PathList {
 public:
  explicit OwnPaths(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  size_t size() const override { return paths_.size(); }
  std::string_view at(size_t i) const override { return paths_[i]; }

 private:
  std::vector<std::string> paths_;
};

// Every entry below `top`; false when `emit` asked to stop or `stopped` says so.
bool walkTree(platform::FileSystem& files, const std::string& top,
              const std::function<bool(ListedEntry)>& emit, const std::function<bool()>& stopped) {
  // Used as a stack, so the folder found last is listed next and the walk goes depth first.
  std::vector<std::string> toList{top};
  while (!toList.empty()) {
    if (stopped && stopped()) return false;
    const std::string folder = std::move(toList.back());
    toList.pop_back();
    for (const platform::FolderEntry& e : platform::folderEntries(files, folder)) {
      std::string path = childPath(folder, e.name);
      // Links are emitted but not descended into, so a link loop is not walked forever.
      if (e.isFolder() && !e.isLink()) toList.push_back(path);
      if (!emit(ListedEntry{std::move(path), ListedEntry::Source::Walk})) return false;
    }
  }
  return true;
}

}  // namespace

std::shared_ptr<const PathList> pathListOf(std::vector<std::string> paths) {
  return std::make_shared<OwnPaths>(std::move(paths));
}

void runListJob(platform::FileSystem& files, const ListJob& job,
                const std::function<bool(ListedEntry)>& emit, const std::function<bool()>& stopped) {
  switch (job.kind) {
    case ListJob::Kind::Walk:
      walkTree(files, job.folder, emit, stopped);
      return;
    case ListJob::Kind::ListNew:
      if (stopped && stopped()) return;
      for (const platform::FolderEntry& e : platform::folderEntries(files, job.folder)) {
        // The creation time filters only this folder's direct entries; below a new folder every
        // entry is taken, however old.
        if (e.created < job.madeSince) continue;
        const std::string path = childPath(job.folder, e.name);
        if (!emit(ListedEntry{path, ListedEntry::Source::Walk})) return;
        // A new folder's whole tree follows right after the folder itself, and a stop inside it
        // ends the job.
        if (e.isFolder() && !e.isLink() && !walkTree(files, path, emit, stopped)) return;
      }
      return;
    case ListJob::Kind::Probe:
      for (size_t i = 0; job.paths && i < job.paths->size(); ++i) {
        if (stopped && stopped()) return;
        const std::string path(job.paths->at(i));
        // A path that does not exist is skipped; only existing paths are emitted.
        if (files.exists(path) && !emit(ListedEntry{path, ListedEntry::Source::Probe})) return;
      }
      return;
  }
}

// --- InlineLister ---

void InlineLister::submit(ListJob job) {
  runListJob(files_, job, [&](ListedEntry e) {
    found_.push_back(std::move(e));
    return true;
  });
}

std::vector<ListedEntry> InlineLister::take(size_t max) {
  std::vector<ListedEntry> out;
  while (!found_.empty() && out.size() < max) {
    out.push_back(std::move(found_.front()));
    found_.pop_front();
  }
  return out;
}

// --- BackgroundLister ---

BackgroundLister::BackgroundLister(platform::FileSystem& files, std::function<void()> ready,
                                   size_t maxFoundBytes)
    : files_(files), ready_(std::move(ready)), maxFoundBytes_(maxFoundBytes) {
  thread_ = std::thread([this] { run(); });
}

BackgroundLister::~BackgroundLister() {
  // Set before the lock is taken, so the job in hand sees it at its next check without waiting for
  // the mutex.
  stopping_ = true;
  {
    std::lock_guard lock(mutex_);
    // stop_ releases both run's wait for work and hand's wait for room, so join cannot hang on a
    // full queue.
    stop_ = true;
  }
  work_.notify_all();
  room_.notify_all();
  thread_.join();
}

void BackgroundLister::submit(ListJob job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  work_.notify_one();
}

std::vector<ListedEntry> BackgroundLister::take(size_t max) {
  std::vector<ListedEntry> out;
  {
    std::lock_guard lock(mutex_);
    while (!found_.empty() && out.size() < max) {
      foundBytes_ -= cost(found_.front());
      out.push_back(std::move(found_.front()));
      found_.pop_front();
    }
  }
  // Taking frees room, so a worker blocked in hand can go on.
  room_.notify_one();
  return out;
}

bool BackgroundLister::busy() {
  std::lock_guard lock(mutex_);
  return running_ || !jobs_.empty();
}

// Waits while the taker is behind; false when the lister stops.
bool BackgroundLister::hand(ListedEntry entry) {
  bool first = false;
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return stop_ || foundBytes_ < maxFoundBytes_; });
    if (stop_) return false;
    // ready_ runs only when the queue goes from empty to non-empty, and outside the lock, so it
    // may call take.
    first = found_.empty();
    foundBytes_ += cost(entry);
    found_.push_back(std::move(entry));
  }
  if (first && ready_) ready_();
  return true;
}

void BackgroundLister::run() {
  while (true) {
    ListJob job;
    {
      std::unique_lock lock(mutex_);
      // Cleared under the lock before waiting, so busy() turns false only after the last job has
      // finished and no job waits.
      running_ = false;
      work_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      running_ = true;
    }
    runListJob(files_, job, [&](ListedEntry e) { return hand(std::move(e)); }, [&] { return stopping_.load(); });
  }
}

}  // namespace agent
