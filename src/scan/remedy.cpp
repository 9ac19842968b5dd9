/*
 * Carries out the remedy on the result list. run walks the rows and sends each checked row, by its
 * kind, to remedyFile, remedyFolder or remedyRegistry. It records the outcome in the history, then
 * erases the row, unchecks it or leaves it, and tells the observer using the same index. running_
 * is set by run and cleared by RunningMark, so a call made while a run is going on returns at
 * once. The process and folder-tree helpers stand on their own beside the class.
 */
#include "scan/remedy.h"

#include "common/text.h"
#include "common/windows_path.h"
#include "scan/definition_database.h"
#include "scan/scan_texts.h"

namespace scan {
namespace {

// A kind that appears in none of the three lists gives NotHandled, and its row stays checked.
bool isFileKind(const std::string& k) {
  return k == kind::kFile || k == kind::kWindows || k == kind::kSystem || k == kind::kDesktop ||
         k == kind::kMd5;
}

bool isFolderKind(const std::string& k) { return k == kind::kFolder || k == kind::kProgramGroup; }

bool isRegistryKind(const std::string& k) {
  return k == kind::kRegistryValue || k == kind::kRegistryKey;
}

// The text after the last "."; the whole name when it has none.
std::string_view extensionOf(std::string_view fileName) {
  // For example, "setup.exe" gives "exe" and "a.b.dll" gives "dll".
  const size_t dot = fileName.rfind('.');
  return dot == std::string_view::npos ? fileName : fileName.substr(dot + 1);
}

// Clears running_ on every way out of run, including an exception from a port or the observer;
// without it, every later run would be refused.
struct RunningMark {
  std::atomic<bool>& running;
  ~RunningMark() { running.store(false); }
};

}  // namespace

// Protected and NotHandled both produce the history text "not handled".
history::HistoryEvent Remedy::rowEvent(const ResultRow& row, Outcome outcome) {
  const char* said = outcome == Outcome::Gone         ? "removed"
                     : outcome == Outcome::StillThere ? "not removed"
                                                      : "not handled";
  return history::makeEvent(history::kRemedy, row.name, row.location, said);
}

void unregisterLibrary(platform::Processes& processes, const std::string& systemFolder,
                       const std::string& path) {
  // The arguments are built by plain concatenation, so systemFolder must end in a backslash.
  processes.runHidden(systemFolder + "regsvr32.exe", "/u /s \"" + path + "\"", kRemedyWaitMs);
}

int terminateProcessByName(platform::Processes& processes, std::string_view textToFind) {
  // Both sides are upper-cased, so the match ignores ASCII case. The test is a substring test, so
  // "APP" matches "MYAPP.EXE".
  const std::string wanted = text::toUpperAscii(textToFind);
  std::vector<platform::ProcessInfo> list;
  // Only exe names are compared, so image paths are not requested.
  if (!processes.snapshot(/*withImagePaths=*/false, &list)) return 0;
  for (const platform::ProcessInfo& p : list) {
    if (text::toUpperAscii(p.exeName).find(wanted) == std::string::npos) continue;
    // Returns after the first match whether or not the terminate call succeeded. Wait 0 means it
    // does not wait for the process to exit.
    return processes.terminate(p.id, 0) ? 1 : 0;
  }
  return 0;
}

int terminateProcessesOfFile(platform::Processes& processes, const std::string& path,
                             uint32_t waitMs) {
  std::vector<platform::ProcessInfo> list;
  // The match is on the full image path, so image paths are requested.
  if (!processes.snapshot(/*withImagePaths=*/true, &list)) return 0;
  int ended = 0;
  // A process whose image path is empty is skipped. Only successful terminations are counted.
  for (const platform::ProcessInfo& p : list)
    if (!p.imagePath.empty() && winpath::equalIgnoringCase(p.imagePath, path) &&
        processes.terminate(p.id, waitMs))
      ++ended;
  return ended;
}

void deleteFolderTree(platform::FileSystem& files, const std::string& path) {
  const std::optional<uint32_t> top = files.attributes(path);
  // A path that is missing or is not a folder leaves everything as it is.
  if (!top || !(*top & platform::kAttributeDirectory)) return;
  // A top folder that is itself a link is removed as a link, and its target is never walked.
  if (*top & platform::kAttributeReparsePoint) {
    files.removeFolder(path);  // the link, not its target
    return;
  }
  // Depth first without recursion: a tree of any depth cannot exhaust the stack.
  struct Frame {
    std::string folder;
    std::vector<platform::FolderEntry> entries;
    // The index of the next entry of `entries` to handle.
    size_t next = 0;
  };
  std::vector<Frame> stack;
  // Each folder is listed once, when it is pushed, and removed only after all its entries have
  // been handled.
  stack.push_back({path, platform::folderEntries(files, path)});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    // Failures are not checked. If a file inside could not be deleted, its folder stays and the
    // walk goes on.
    if (frame.next == frame.entries.size()) {
      files.removeFolder(frame.folder);
      stack.pop_back();
      continue;
    }
    // The entry is copied and `next` advanced before any push, because the push can reallocate
    // `stack` and move `frame`.
    const platform::FolderEntry entry = frame.entries[frame.next++];
    const std::string child = winpath::join(frame.folder, entry.name);
    if (entry.isFolder() && entry.isLink())
      files.removeFolder(child);
    else if (entry.isFolder())
      stack.push_back({child, platform::folderEntries(files, child)});  // `frame` may move
    else
      files.deleteFile(child);
  }
}

// NothingThere counts as gone, because the object is absent either way.
bool takenOrAbsent(quarantine::TakeOutcome outcome) {
  return outcome == quarantine::TakeOutcome::Taken || outcome == quarantine::TakeOutcome::NothingThere;
}

quarantine::Finding findingOf(const ResultRow& row) { return {row.name, row.type, row.location}; }

// Protection is checked first, so a protected file never has its processes ended or its library
// unregistered.
Remedy::Outcome Remedy::remedyFile(const ResultRow& row) {
  const std::string& path = row.filePath;
  if (ports_.protectedItems.isProtectedFile(path)) return Outcome::Protected;
  const std::string_view extension = extensionOf(text::afterLastBackslash(path));
  // Files with any other extension go straight to the quarantine.
  if (extension == "dll")
    unregisterLibrary(ports_.processes, ports_.systemFolder, path);
  else if (extension == "exe")
    terminateProcessesOfFile(ports_.processes, path, kRemedyWaitMs);
  return takenOrAbsent(ports_.quarantine.takeFile(findingOf(row), path).outcome) ? Outcome::Gone
                                                                                : Outcome::StillThere;
}

Remedy::Outcome Remedy::remedyFolder(const ResultRow& row) {
  if (ports_.protectedItems.isProtectedFolder(row.filePath)) return Outcome::Protected;
  return takenOrAbsent(ports_.quarantine.takeFolder(findingOf(row), row.filePath).outcome)
             ? Outcome::Gone
             : Outcome::StillThere;
}

Remedy::Outcome Remedy::remedyRegistry(const ResultRow& row) {
  const std::optional<platform::RootKey> root = settings::parseRootName(row.root);
  // A row whose root name does not parse counts as gone, so it leaves the list.
  if (!root) return Outcome::Gone;  // nothing this row could name is there to delete
  quarantine::TakeOutcome taken;
  if (row.kind == kind::kRegistryValue) {
    taken = ports_.quarantine.takeRegistryValue(findingOf(row), *root, row.keyPath, row.valueName).outcome;
  } else {
    if (ports_.protectedItems.isProtectedKey(*root, row.keyPath)) return Outcome::Protected;
    taken = ports_.quarantine.takeRegistryKey(findingOf(row), *root, row.keyPath).outcome;
  }
  return takenOrAbsent(taken) ? Outcome::Gone : Outcome::StillThere;
}

RemedyOutcome Remedy::run(std::vector<ResultRow>& rows, std::string_view definitionCountText,
                          RemedyObserver& observer) {
  RemedyOutcome result;
  // exchange sets the flag and reports its old value in one step, so two runs cannot both pass. An
  // empty list returns with ran false and never takes the flag.
  if (rows.empty() || running_.exchange(true)) return result;
  RunningMark mark{running_};
  result.ran = true;

  // The rows are walked by index because erase shifts the later rows down.
  size_t i = 0;
  while (i < rows.size()) {
    ResultRow& row = rows[i];
    if (!row.checked) {
      ++i;
      continue;
    }
    Outcome outcome = Outcome::NotHandled;
    if (isFileKind(row.kind))
      outcome = remedyFile(row);
    else if (isFolderKind(row.kind))
      outcome = remedyFolder(row);
    else if (isRegistryKind(row.kind))
      outcome = remedyRegistry(row);
    history::recordTo(ports_.history, rowEvent(row, outcome));

    // With rows A, B and C where A is gone, A is erased and removeRow(0) is sent. B is now at
    // index 0 and is handled next, with i still 0.
    if (outcome == Outcome::Gone) {
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
      observer.removeRow(i);
      ++result.removed;
      continue;  // the next row has moved up into place i
    }
    // NotHandled rows stay checked and are counted nowhere.
    if (outcome == Outcome::StillThere || outcome == Outcome::Protected) {
      row.checked = false;
      observer.uncheckRow(i);
      ++(outcome == Outcome::Protected ? result.notTouched : result.notRemoved);
    }
    ++i;
  }
  // showMessage comes last, and when it returns, RunningMark clears the flag.
  observer.setLabel(ScanLabel::Progress, texts::kProgressIdle);
  observer.setLabel(ScanLabel::Count, texts::remedyCount(definitionCountText));
  observer.showMessage(texts::remedyFinished(result.notRemoved, result.notTouched));
  return result;
}

}  // namespace scan
