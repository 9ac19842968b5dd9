// The agent's receiver of directory changes: every added file or folder, and
// every name a rename brings, is logged and handed to the detection once;
// a change to a listed path has it checked again; lost changes and the end
// of a watch are logged. Runs on the agent's window thread.
//
// The watch may miss new files: changes the system drops (reported as lost),
// files made in a new folder before the system watches it, files that were
// there before the watch began, and notices the system drops without a word
// during a heavy burst. So the handler looks for them itself, through a
// FolderLister that works off the window thread: a new folder (made, or
// arriving by a rename) is walked; after lost changes or at the end of a
// burst the folders that saw new entries are listed again (an entry made
// since the burst began that was not reported is taken as new); and at the
// start and after lost changes the detection table's own paths are looked
// for. Paths already taken are remembered (compared as Windows compares
// names), so nothing is reported twice; what was below a path that is
// removed or renamed away is forgotten.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "agent/change_handler.h"
#include "agent/detection.h"
#include "agent/folder_lister.h"
#include "agent/recent_paths.h"
#include "platform/file_system.h"

namespace agent {

// Where missed files are looked for: the folders, the lister that lists
// them, and the current time in the unit of their creation times (100 ns
// since 1601, UTC). Without a file system and a lister nothing is looked for.
struct FolderAccess {
  platform::FileSystem* files = nullptr;
  std::function<uint64_t()> now;
  FolderLister* lister = nullptr;
};

class AgentChangeHandler final : public ChangeHandler {
 public:
  using Clock = std::function<std::string()>;  // the current local time as the file values carry it

  static constexpr long kChangesLost = 1022;  // ERROR_NOTIFY_ENUM_DIR
  static constexpr size_t kRememberedBytes = 32 << 20;
  static constexpr size_t kRememberedFolders = 4096;
  // A burst: this many new entries since the last search.
  static constexpr uint64_t kBurstEntries = 200;
  // Files made this long before a search or a burst's first entry count as
  // after it (clocks of file systems are coarse).
  static constexpr uint64_t kSearchSlack = 2 * 10000000ull;  // 2 s

  // `afterAdded` runs after each new path (the window uses it to keep its
  // timed work going while a burst of changes keeps its queue full).
  AgentChangeHandler(AgentDetection& detection, AgentLog& log, Clock now,
                     std::function<void()> afterAdded = {}, FolderAccess folders = {});

  void onFileAdded(const std::string& path) override;
  void onFileRemoved(const std::string& path) override;
  // The new name is a new file (downloads arrive by a rename of their
  // temporary name), and a folder that arrives by a rename is walked; what
  // was seen below the old name is forgotten.
  void onFileRenamed(const std::string& oldPath, const std::string& newPath) override;
  // A listed path that changes (a file created empty, then written) is
  // checked again; any other change costs one lookup.
  void onFileModified(const std::string& path) override;
  void onReadError(long error, const std::string& directory) override;
  void onWatchStopped(const std::string& directory) override;

  // Once the watch is up: the listed paths that are there already (made
  // while the agent did not run, or before it watched) are looked for.
  void lookForListedPaths();
  // Called on the window's check timer: once a burst has gone quiet, looks
  // for entries of it that were not reported.
  void searchAfterBurst();
  // Takes at most `max` entries the lister found; false when it took fewer
  // (nothing more waits for now).
  bool takeListed(size_t max);

 private:
  // Logs a path not seen before and hands it to the detection; false when
  // it was seen already. Entries the lister found are no burst of their own.
  bool takeNewPath(const std::string& path, bool countsForBurst = true);
  bool isFolder(const std::string& path) const;
  void submit(ListJob job);
  // Entries of the folders that saw new entries, made since the current
  // burst began, that were not reported.
  void searchActiveFolders();
  uint64_t fileTimeNow() const { return folders_.now ? folders_.now() : 0; }

  AgentDetection& detection_;
  AgentLog& log_;
  Clock now_;
  std::function<void()> afterAdded_;
  FolderAccess folders_;
  SeenPaths seen_{kRememberedBytes};
  ActiveFolders active_{kRememberedFolders};
  uint64_t entriesSinceSearch_ = 0;
  uint64_t entriesAtLastTick_ = 0;
  uint64_t burstBegan_ = 0;  // file time of the first new entry since the last search
  uint64_t searchedAt_;      // file time of the last search, or of the start
};

}  // namespace agent
