// Listing folders away from the agent's window thread: a folder that arrives
// whole is walked, folders that may hold missed entries are listed again,
// and the detection table's own paths are looked for. The window thread
// submits the work and takes what was found in portions, so neither a deep
// tree nor a huge folder holds up its alerts.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/file_system.h"

namespace agent {

struct ListedEntry {
  enum class Source { Walk, Probe };
  std::string path;
  Source source = Source::Walk;
  bool operator==(const ListedEntry&) const = default;
};

// Paths a probe looks for, shared by whoever made them (the detection
// table's paths stay where the table keeps them) and read on the lister's
// thread: never changed once made.
class PathList {
 public:
  virtual ~PathList() = default;
  virtual size_t size() const = 0;
  virtual std::string_view at(size_t i) const = 0;
};
std::shared_ptr<const PathList> pathListOf(std::vector<std::string> paths);

// One piece of listing work.
struct ListJob {
  enum class Kind {
    Walk,     // every entry below `folder`, at any depth
    ListNew,  // entries of `folder` made at or after `madeSince`, and all below the new folders among them
    Probe,    // those of `paths` that exist
  };
  Kind kind = Kind::Walk;
  std::string folder;
  uint64_t madeSince = 0;
  std::shared_ptr<const PathList> paths;
};

// Runs one job, handing each entry to `emit` in the order found; stops when
// `emit` returns false, or when `stopped` (if given) says so before a folder
// is listed or a path looked for (a probe of a large table may find nothing
// for a long while). Folders are walked with a list of folders still to
// list, never by recursion; links are listed, not followed.
void runListJob(platform::FileSystem& files, const ListJob& job,
                const std::function<bool(ListedEntry)>& emit,
                const std::function<bool()>& stopped = {});

class FolderLister {
 public:
  virtual ~FolderLister() = default;
  virtual void submit(ListJob job) = 0;
  // At most `max` entries found so far, oldest first.
  virtual std::vector<ListedEntry> take(size_t max) = 0;
};

// Runs each job as it is submitted (for tests and tools).
class InlineLister final : public FolderLister {
 public:
  explicit InlineLister(platform::FileSystem& files) : files_(files) {}
  void submit(ListJob job) override;
  std::vector<ListedEntry> take(size_t max) override;

 private:
  platform::FileSystem& files_;
  std::deque<ListedEntry> found_;
};

// Runs the jobs in order on a thread of its own. What it found waits for the
// taker, at most `maxFoundBytes` of it: the thread waits while that much is
// untaken. `ready` runs on that thread whenever entries wait and none did
// before (the window posts itself a message from it).
class BackgroundLister final : public FolderLister {
 public:
  static constexpr size_t kMaxFoundBytes = 4 << 20;

  BackgroundLister(platform::FileSystem& files, std::function<void()> ready,
                   size_t maxFoundBytes = kMaxFoundBytes);
  ~BackgroundLister() override;  // stops the work in hand and joins the thread
  BackgroundLister(const BackgroundLister&) = delete;
  BackgroundLister& operator=(const BackgroundLister&) = delete;

  void submit(ListJob job) override;
  std::vector<ListedEntry> take(size_t max) override;
  // True while jobs wait or run (for tests).
  bool busy();

 private:
  void run();
  bool hand(ListedEntry entry);
  static size_t cost(const ListedEntry& e) { return e.path.size() + 64; }

  platform::FileSystem& files_;
  std::function<void()> ready_;
  const size_t maxFoundBytes_;
  std::mutex mutex_;
  std::condition_variable work_;  // a job came, or stop
  std::condition_variable room_;  // entries were taken, or stop
  std::deque<ListJob> jobs_;
  std::deque<ListedEntry> found_;
  size_t foundBytes_ = 0;
  bool running_ = false;  // a job is in hand
  bool stop_ = false;
  std::atomic<bool> stopping_{false};  // stop_, read by the job in hand without the lock
  std::thread thread_;
};

}  // namespace agent
