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
  if (!takeNewPath(path) || !folders_.files) return;
  const std::optional<uint32_t> attributes = folders_.files->attributes(path);
  if (attributes && (*attributes & platform::kAttributeDirectory) &&
      !(*attributes & platform::kAttributeReparsePoint))
    walkNewFolder(path);
}

void AgentChangeHandler::onFileRemoved(const std::string& path) { seen_.erase(path); }

void AgentChangeHandler::onFileRenamed(const std::string& oldPath, const std::string& newPath) {
  seen_.erase(oldPath);
  takeNewPath(newPath);
}

void AgentChangeHandler::onReadError(long error, const std::string& directory) {
  if (error != kChangesLost) {
    log_.logLine("Watch error " + std::to_string(error) + ": " + directory);
    return;
  }
  log_.logLine("Changes lost (buffer overflow), still watching: " + directory);
  searchActiveFolders();
}

void AgentChangeHandler::onWatchStopped(const std::string& directory) {
  log_.logLine("Stopped watching directory: " + directory);
}

bool AgentChangeHandler::takeNewPath(const std::string& path) {
  if (!seen_.insert(path)) return false;
  const uint64_t now = fileTimeNow();
  if (entriesSinceSearch_++ == 0) burstBegan_ = now;
  active_.touch(folderOf(path), now);
  log_.logLine(path);
  detection_.onFileAdded(path, now_());
  if (afterAdded_) afterAdded_();
  return true;
}

void AgentChangeHandler::walkNewFolder(const std::string& folder) {
  for (const platform::FolderEntry& e : platform::folderEntries(*folders_.files, folder)) {
    const std::string path = childPath(folder, e.name);
    if (takeNewPath(path) && e.isFolder() && !e.isLink()) walkNewFolder(path);
  }
}

// Anything made since the last search (or the start) that was not taken is
// missed; the folders worth listing are those with new entries in this burst.
void AgentChangeHandler::searchActiveFolders() {
  // The timed work that runs after each new path may ask again meanwhile.
  if (!folders_.files || entriesSinceSearch_ == 0 || searching_) return;
  searching_ = true;
  auto before = [](uint64_t time) { return time > kSearchSlack ? time - kSearchSlack : 0; };
  const uint64_t madeSince = before(searchedAt_);
  const std::vector<std::string> folders = active_.since(before(burstBegan_));
  searchedAt_ = fileTimeNow();
  for (const std::string& folder : folders) {
    for (const platform::FolderEntry& e : platform::folderEntries(*folders_.files, folder)) {
      if (e.created < madeSince) continue;
      const std::string path = childPath(folder, e.name);
      if (takeNewPath(path) && e.isFolder() && !e.isLink()) walkNewFolder(path);
    }
  }
  // What the search found is not a burst of its own.
  entriesSinceSearch_ = 0;
  entriesAtLastTick_ = 0;
  searching_ = false;
}

void AgentChangeHandler::searchAfterBurst() {
  const bool quiet = entriesSinceSearch_ == entriesAtLastTick_;
  entriesAtLastTick_ = entriesSinceSearch_;
  if (quiet && entriesSinceSearch_ >= kBurstEntries) searchActiveFolders();
}

}  // namespace agent
