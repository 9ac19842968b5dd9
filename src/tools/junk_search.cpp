/*
 * Runs the optimisation search and its delete over the injected file-system and registry ports.
 * JunkSearch::run walks the drive depth-first with an explicit stack. It asks enterable whether to
 * descend and filesOffered whether a folder's files may be listed, and passes every hit through
 * found to the observer. Usage-trace rows come from usageTraceRows; the count of rows already
 * listed enters as rowsBefore, so the count label continues from it. deleteCheckedRows consumes
 * the same row shape and dispatches on the kind column.
 */
#include "tools/junk_search.h"

#include "common/windows_path.h"
#include "quarantine/protected_items.h"
#include "scan/remedy.h"
#include "settings/key_layout.h"
#include "tools/registry_values.h"

namespace tools {

const std::vector<const char*>& usageTraceKeys() {
  static const std::vector<const char*> keys = {
      "Software\\Microsoft\\MediaPlayer\\Player\\RecentFileList",
      "Software\\Microsoft\\MediaPlayer\\Player\\RecentURLList",
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU",
      "Software\\Microsoft\\Search Assistant\\ACMru\\5603",
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Doc Find Spec MRU",
      "Software\\Microsoft\\Internet Explorer\\TypedURLs",
  };
  return keys;
}

std::vector<JunkRow> usageTraceRows(platform::Registry& registry) {
  std::vector<JunkRow> rows;
  // Rows follow the key order, then the order listRegistryValues gives within each key. All of
  // them are read from HKEY_CURRENT_USER.
  for (const char* key : usageTraceKeys())
    for (RegistryValueRow& value : listRegistryValues(registry, platform::RootKey::CurrentUser, key))
      rows.push_back({std::move(value.keyText), std::move(value.name), std::move(value.data),
                      junk_kind::kRegistry});
  return rows;
}

JunkSwitches readJunkSwitches(settings::RegistryStore& store) {
  JunkSwitches switches{};
  const auto table = junkExtensions();
  for (size_t i = 0; i < table.size(); ++i)
    switches[i] = switchSearched(
        store.readString(keys::kRoot, keys::kFileType, table[i].extension, keys::kDefault));
  return switches;
}

std::string countLabel(size_t rows) { return "검사개수 : " + std::to_string(rows); }

std::string searchDoneMessage(size_t rows) {
  if (rows == 0) return "윈도우 최적화를 완료하였습니다. \n\n검색결과 : 최적화 할 항목이 발견되지 않았습니다.";
  return "윈도우 최적화를 완료하였습니다. \n\n검색결과 : " + std::to_string(rows) +
         " 개의 최적화 항목이 발견 되었습니다.";
}

// Everything below the Windows folder belongs to the system except its
// "Temp"; the program folders and the quarantine are never cleaned.
bool JunkSearch::filesOffered(const std::string& folder) const {
  // Example with the Windows folder C:\Windows: C:\Windows\System32 is refused, while
  // C:\Windows\Temp passes the first test. An empty Windows folder skips that test altogether.
  const std::string& windows = setup_->windowsFolder;
  if (!windows.empty() && quarantine::isAtOrBelow(folder, windows) &&
      !quarantine::isAtOrBelow(folder, winpath::join(windows, "Temp")))
    return false;
  // Empty entries in neverOffered are ignored.
  for (const std::string& place : setup_->neverOffered)
    if (!place.empty() && quarantine::isAtOrBelow(folder, place)) return false;
  return true;
}

bool JunkSearch::enterable(const std::string& path, const platform::FolderEntry& entry) const {
  // Files and links are never entered. The kept Office folders are never entered either, and
  // isCacheFolder never reports them.
  if (!entry.isFolder() || entry.isLink()) return false;
  if (isKeptOfficeFolder(path, entry.name)) return false;
  // The Windows folder itself is entered only to reach its "Temp".
  const bool holdsWindows =
      !setup_->windowsFolder.empty() && quarantine::isAtOrBelow(setup_->windowsFolder, path);
  if (!holdsWindows && !filesOffered(path)) return false;
  // The registry's hives and logs: deleting one can leave Windows unable to start.
  const std::string hives = setup_->systemFolder + "config";
  return setup_->systemFolder.empty() || !winpath::equalIgnoringCase(path, hives);
}

void JunkSearch::found(JunkRow row) {
  // rows_ includes the rowsBefore rows, so the label shows the list's total.
  ++rows_;
  observer_->insertRow(row);
  observer_->setLabel(JunkLabel::Count, countLabel(rows_));
}

size_t JunkSearch::run(const JunkSearchSetup& setup, JunkObserver& observer) {
  setup_ = &setup;
  observer_ = &observer;
  // setup_ and observer_ point at the caller's objects only for the duration of run and are
  // cleared at its end.
  rows_ = setup.rowsBefore;
  // Each frame holds a folder's listing, taken once on entry, and the position of the next entry
  // to visit. The listing is not refreshed during the walk.
  struct Frame {
    std::string folder;
    std::vector<platform::FolderEntry> entries;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  stack.push_back({setup.drive, platform::folderEntries(files_, setup.drive)});
  while (!stack.empty()) {
    // frame refers into stack, so it must not be used after a push_back; each branch that pushes
    // continues at once.
    Frame& frame = stack.back();
    if (frame.next == frame.entries.size()) {
      stack.pop_back();
      continue;
    }
    // Stop is checked once per entry. A stop still runs the closing steps below, which reset the
    // labels and clear busy.
    if (flags_.stopRequest.load() == 1) break;
    // The entry is copied out of the frame, so it and path stay valid even if a later push
    // reallocates the stack.
    const platform::FolderEntry entry = frame.entries[frame.next++];
    const std::string path = winpath::join(frame.folder, entry.name);
    // A stack of size one means the entry sits directly in the drive's root.
    const bool atDrive = stack.size() == 1;
    if (entry.isFolder()) {
      // A cache folder is reported as one row and is still entered if enterable allows, so its
      // files can also yield rows of their own.
      if (!atDrive && isCacheFolder(path, entry.name) && filesOffered(frame.folder))
        found({path, entry.name, "", junk_kind::kFolder});
      if (enterable(path, entry)) stack.push_back({path, platform::folderEntries(files_, path)});
      continue;
    }
    if (atDrive || !filesOffered(frame.folder)) continue;  // files of the drive's root are never examined
    // The labels show every file examined, whether or not the filter skips it.
    observer.setLabel(JunkLabel::CurrentPath, path);
    observer.setLabel(JunkLabel::CurrentName, entry.name);
    // Paths the filter contains are skipped before the junk rules are asked.
    if (setup.filter && setup.filter->contains(path)) continue;
    if (isJunkFile(path, entry.name, setup.switches)) found({path, entry.name, "", junk_kind::kFile});
  }
  observer.setLabel(JunkLabel::CurrentPath, "대기상태");
  observer.setLabel(JunkLabel::CurrentName, "대기상태");
  // busy is cleared here on both the normal and the stopped exit, though run never sets it.
  flags_.busy = 0;
  setup_ = nullptr;
  observer_ = nullptr;
  return rows_;
}

void deleteCheckedRows(std::vector<JunkRow>& rows, JunkDeletePorts ports,
                       JunkDeleteObserver& observer, std::vector<std::string>* failed) {
  size_t index = 0;
  // The index advances only past rows that stay. Erasing a handled row slides the next one into
  // the same index, which is also the index given to removeRow, so the observer's list stays in
  // step.
  while (index < rows.size()) {
    const JunkRow& row = rows[index];
    const bool known = row.kind == junk_kind::kFile || row.kind == junk_kind::kFolder ||
                       row.kind == junk_kind::kRegistry;
    if (!row.checked || !known) {
      ++index;
      continue;
    }
    if (row.kind == junk_kind::kFile) {
      // A file is recorded as failed only when deleteFile reports failure and the file still
      // exists, and only if the caller passed a list.
      if (!ports.files.deleteFile(row.location) && ports.files.exists(row.location) && failed)
        failed->push_back(row.location);
    } else if (row.kind == junk_kind::kFolder) {
      // The folder delete's outcome is not checked; the row leaves the list regardless.
      scan::deleteFolderTree(ports.files, row.location);
    } else {
      std::string root, keyPath;
      if (splitKeyText(row.location, &root, &keyPath)) {
        const auto key = settings::parseRootName(root);
        // Values under any other root are left untouched, but their rows are still removed.
        if (key && (*key == platform::RootKey::CurrentUser || *key == platform::RootKey::LocalMachine))
          ports.store.deleteValue(*key, keyPath, row.name);
      }
    }
    // row refers into rows, so every use of it comes before this erase.
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
    observer.removeRow(index);
  }
}

}  // namespace tools
