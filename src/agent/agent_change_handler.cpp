/*
 * Receives directory-change callbacks and turns them into detection work. New paths are
 * deduplicated through seen_, logged and handed to the detection, and new folders are queued for a
 * walk. Each reported new path counts toward a burst and marks its folder in active_. When changes
 * are lost, or a burst has gone quiet on the timer, the active folders are queued for listing, and
 * takeListed feeds the lister's finds back through takeNewPath. Jobs are submitted only when both
 * a file system and a lister are present.
 */
#include "agent/agent_change_handler.h"

#include <vector>

namespace agent {

AgentChangeHandler::AgentChangeHandler(AgentDetection& detection, AgentLog& log, Clock now,
                                       std::function<void()> afterAdded, FolderAccess folders)
    : detection_(detection),
      log_(log),
      now_(std::move(now)),
      afterAdded_(std::move(afterAdded)),
      folders_(std::move(folders)),
      searchedAt_(fileTimeNow()) {}

void AgentChangeHandler::onFileAdded(const std::string& path) {
  // takeNewPath runs first, so a folder that was already seen is not walked a second time.
  if (takeNewPath(path) && isFolder(path)) submit(ListJob{ListJob::Kind::Walk, path, 0, {}});
}

void AgentChangeHandler::onFileRemoved(const std::string& path) {
  seen_.eraseTree(path);
  detection_.forgetTree(path);
}

void AgentChangeHandler::onFileRenamed(const std::string& oldPath, const std::string& newPath) {
  // The old tree is forgotten before the new name is taken, so a name that was seen before is
  // treated as new again.
  onFileRemoved(oldPath);
  onFileAdded(newPath);
}

void AgentChangeHandler::onFileModified(const std::string& path) { detection_.recheck(path, now_()); }

void AgentChangeHandler::onReadError(long error, const std::string& directory) {
  if (error != kChangesLost) {
    log_.logLine("Watch error " + std::to_string(error) + ": " + directory);
    return;
  }
  log_.logLine("Changes lost (buffer overflow), still watching: " + directory);
  searchActiveFolders();
  lookForListedPaths();
}

void AgentChangeHandler::onWatchStopped(const std::string& directory) {
  log_.logLine("Stopped watching directory: " + directory);
}

bool AgentChangeHandler::isFolder(const std::string& path) const {
  if (!folders_.files) return false;
  const std::optional<uint32_t> attributes = folders_.files->attributes(path);
  // Reparse points are not treated as folders, so links and junctions are not walked.
  return attributes && (*attributes & platform::kAttributeDirectory) &&
         !(*attributes & platform::kAttributeReparsePoint);
}

void AgentChangeHandler::submit(ListJob job) {
  if (folders_.files && folders_.lister) folders_.lister->submit(std::move(job));
}

bool AgentChangeHandler::takeNewPath(const std::string& path, bool countsForBurst) {
  if (!seen_.insert(path)) return false;
  const uint64_t now = fileTimeNow();
  if (countsForBurst) {
    // The post-increment means only the first entry after a search (count 0) sets the burst start.
    if (entriesSinceSearch_++ == 0) burstBegan_ = now;
    active_.touch(folderOf(path), now);
  }
  log_.logLine(path);
  detection_.onFileAdded(path, now_());
  if (afterAdded_) afterAdded_();
  return true;
}

bool AgentChangeHandler::takeListed(size_t max) {
  if (!folders_.lister) return false;
  const std::vector<ListedEntry> found = folders_.lister->take(max);
  for (const ListedEntry& e : found) {
    // A listed path found where it is: new, or checked again if it was seen.
    if (!takeNewPath(e.path, /*countsForBurst=*/false) && e.source == ListedEntry::Source::Probe)
      detection_.recheck(e.path, now_());
  }
  // Taking exactly max means more may wait. For example, max 64 with 64 entries found returns
  // true, so the caller takes again.
  return found.size() == max;
}

void AgentChangeHandler::lookForListedPaths() {
  std::shared_ptr<const PathList> paths = detection_.table().paths();
  if (paths->size() > 0) submit(ListJob{ListJob::Kind::Probe, {}, 0, std::move(paths)});
}

// Anything made since the last search (or the start) that was not taken is
// missed; the folders worth listing are those with new entries in this burst.
void AgentChangeHandler::searchActiveFolders() {
  if (!folders_.files || entriesSinceSearch_ == 0) return;
  // The lambda clamps at 0 to avoid unsigned underflow. For example, a time of 50,000,000 gives
  // 30,000,000, and 10,000,000 gives 0.
  auto before = [](uint64_t time) { return time > kSearchSlack ? time - kSearchSlack : 0; };
  const uint64_t madeSince = before(searchedAt_);
  const std::vector<std::string> folders = active_.since(before(burstBegan_));
  // The search time is taken before any job is submitted, so entries made while listing fall
  // inside the next window.
  searchedAt_ = fileTimeNow();
  for (const std::string& folder : folders) submit(ListJob{ListJob::Kind::ListNew, folder, madeSince, {}});
  entriesSinceSearch_ = 0;
  entriesAtLastTick_ = 0;
}

void AgentChangeHandler::searchAfterBurst() {
  // Quiet means no new entry arrived since the previous tick. For example, 250 at both ticks
  // triggers a search, while 250 then 260 waits.
  const bool quiet = entriesSinceSearch_ == entriesAtLastTick_;
  entriesAtLastTick_ = entriesSinceSearch_;
  if (quiet && entriesSinceSearch_ >= kBurstEntries) searchActiveFolders();
}

}  // namespace agent
