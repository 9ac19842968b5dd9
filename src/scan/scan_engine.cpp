#include "scan/scan_engine.h"

#include <chrono>
#include <unordered_map>

#include "common/text.h"
#include "common/windows_path.h"
#include "scan/digest_index.h"
#include "scan/folder_read_ahead.h"
#include "scan/scan_texts.h"
#include "settings/key_layout.h"

namespace scan {
namespace {

using platform::FolderEntry;

// Processes the scan never reports, whatever the table says.
bool isShellProcess(const std::string& name) {
  return name == "explorer.exe" || name == "services.exe";
}

constexpr const char* kSkippedFolder = "Temporary Internet Files";
constexpr size_t kRegistryDataBytes = 100;

// Clears the running mark however the scan ends.
struct RunningMark {
  std::atomic<bool>& running;
  ~RunningMark() { running.store(false); }
};

// The history's record of a scan: its kind as the name, the top folder of a
// full scan as the location.
const char* scanKindName(bool fullScan) { return fullScan ? "full" : "quick"; }

history::HistoryEvent scanStartEvent(bool fullScan, const std::string& top) {
  return history::makeEvent(history::kScanStart, scanKindName(fullScan), top, "started");
}

history::HistoryEvent scanEndEvent(bool fullScan, const std::string& top, bool stopped,
                                   size_t found, int64_t examinedFiles) {
  std::string outcome = stopped ? "stopped" : "completed";
  outcome += ": " + std::to_string(found) + " found";
  if (fullScan) outcome += ", " + std::to_string(examinedFiles) + " files examined";
  return history::makeEvent(history::kScanEnd, scanKindName(fullScan), top, std::move(outcome));
}

}  // namespace

std::optional<std::string> readRegistryItemData(platform::Registry& registry,
                                                platform::RootKey root, const std::string& keyPath,
                                                const std::string& valueName) {
  platform::ScopedKey key(registry);
  if (key.open(root, keyPath, platform::RegistryAccess::Full) != 0) return std::nullopt;
  // An ANSI text of at most 100 bytes is at most 100 UTF-16 units.
  uint32_t type = 0;
  std::string data;
  if (registry.queryValue(key.get(), valueName, 2 * kRegistryDataBytes, &type, &data) != 0)
    return std::nullopt;
  std::string textValue = settings::registryText(type, data);
  const size_t ansiBytes =
      settings::isStringType(type) ? text::utf8ToCp949(textValue).size() + 1 : data.size();
  if (ansiBytes > kRegistryDataBytes) return std::nullopt;
  return textValue;
}

// One folder of the walk: its entries, read at once so that no enumeration
// stays open while the folders below it are walked.
struct ScanEngine::Frame {
  std::string folder;
  std::shared_ptr<const std::vector<FolderEntry>> entries;
  size_t next = 0;
};

ScanEngine::ScanEngine(ScanPorts ports, WorkFlags& flags) : ports_(ports), flags_(flags) {}

ScanEngine::~ScanEngine() = default;

bool ScanEngine::run(const ScanSetup& setup, ScanObserver& observer) {
  if (running_.exchange(true)) return false;
  RunningMark mark{running_};
  setup_ = &setup;
  observer_ = &observer;
  const auto started = std::chrono::steady_clock::now();

  observer.setLabel(ScanLabel::ItemCaption, texts::kItemIdle);
  observer.showCurrentItem(true);
  observer.clearResults();
  found_.clear();
  // The flag is only ever raised here: the Scan click lowered it, and a Stop
  // pressed since then must hold.
  if (setup.stoppedBeforeStart) flags_.stopRequest.store(1);
  flags_.busy.store(stopRequested() ? 0 : 1);
  examined_ = 0;

  std::string top;
  if (setup.fullScan) {
    top = setup.topFolder ? *setup.topFolder : storedTopFolder(setup.scanPathChecked);
    if (!setup.readAhead || (readAhead_ && readAhead_->top() != top)) readAhead_.reset();
    if (setup.readAhead && !readAhead_) startListing(top);
  } else {
    readAhead_.reset();
  }
  history::recordTo(ports_.history, scanStartEvent(setup.fullScan, top));
  scanProcesses();
  scanDatabase();
  if (setup.fullScan) scanFolderTree(top);
  readAhead_.reset();
  flags_.busy.store(0);
  history::recordTo(ports_.history,
                    scanEndEvent(setup.fullScan, top, stopRequested(), found_.size(), examined_));

  std::string elapsed;
  if (setup.elapsedText) {
    elapsed = setup.elapsedText();
  } else {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - started);
    elapsed = texts::elapsedText(seconds.count());
  }
  const size_t count = found_.size();
  const bool autoRemedy =
      count > 0 && ports_.store.readString(keys::kRoot, keys::kMain, keys::value::kAutoRemedy,
                                           keys::kDefault) == keys::kOn;
  if (autoRemedy)
    observer.startRemedy();
  else
    observer.showMessage(texts::scanFinished(count, elapsed),
                         count > 0 ? MessageIcon::Warning : MessageIcon::Information);

  observer.showCurrentItem(false);
  observer.setLabel(ScanLabel::Progress, texts::kProgressIdle);
  observer.setLabel(ScanLabel::ItemCaption, texts::kItemIdle);
  observer.setLabel(ScanLabel::Count, texts::kCountIdle);
  observer.setLabel(ScanLabel::Elapsed, texts::kElapsedIdle);
  setup_ = nullptr;
  observer_ = nullptr;
  return true;
}

std::vector<ResultRow> ScanEngine::results() const {
  return std::vector<ResultRow>(found_.rbegin(), found_.rend());
}

void ScanEngine::startListing(const std::string& top) {
  readAhead_.reset();
  readAhead_ = std::make_unique<FolderReadAhead>(
      ports_.files, top,
      [this](const std::string& path, const FolderEntry& entry) { return enterable(path, entry); },
      flags_.stopRequest);
}

std::string ScanEngine::storedTopFolder(bool scanPathChecked) {
  if (!scanPathChecked) return "C:\\";
  const std::string stored = ports_.store.readString(keys::kRoot, keys::kMain,
                                                     keys::value::kScanLocation, keys::kDefault);
  return stored == keys::kDefault ? "C:\\" : stored;
}

void ScanEngine::report(ResultRow row) {
  row.checked = true;
  history::recordTo(ports_.history, history::makeEvent(history::kFinding, row.name, row.location,
                                                       "found: " + row.type + ", " + row.kind));
  observer_->insertResult(row);
  found_.push_back(std::move(row));
}

void ScanEngine::scanProcesses() {
  observer_->setLabel(ScanLabel::Progress, texts::kProgressProcesses);
  std::vector<platform::ProcessInfo> processes;
  if (!ports_.processes.snapshot(/*withImagePaths=*/false, &processes)) return;

  // Each process meets each table row once; the rows it can match at all are
  // those of its name, in table order.
  const ProcessTable& table = *setup_->processTable;
  std::unordered_map<std::string_view, std::vector<size_t>> rowsByName;
  for (size_t i = 0; i < table.size(); ++i) rowsByName[table[i].fileName].push_back(i);

  int64_t examined = 0;
  for (const platform::ProcessInfo& process : processes) {
    if (!stopRequested()) {
      observer_->setLabel(ScanLabel::CurrentItem, process.exeName);
      const auto rows = rowsByName.find(process.exeName);
      if (rows != rowsByName.end() && !isShellProcess(process.exeName)) {
        for (size_t i : rows->second) {
          if (stopRequested()) break;
          const ProcessRowView row = table[i];
          const std::string path(row.path);
          if (ports_.files.exists(path))
            report(pathRow(std::string(row.name), path, std::string(row.type), std::string(row.kind)));
        }
      }
    }
    observer_->setLabel(ScanLabel::Count, texts::examinedCount(++examined));
  }
}

void ScanEngine::scanDatabase() {
  observer_->setLabel(ScanLabel::Progress, texts::kProgressDatabase);
  const DefinitionDatabase& db = *setup_->database;
  const int n = db.definitionCount();
  for (int i : db.definitionNumbers()) {
    if (stopRequested()) {
      flags_.busy.store(0);
      return;
    }
    const Definition d = db.definition(i);
    observer_->setLabel(ScanLabel::CurrentItem, d.name);
    observer_->setLabel(ScanLabel::Count, texts::definitionCount(i, n));
    for (const FileItem& item : d.files) scanFileItem(d, item);
    for (const RegistryItem& item : d.registryItems) scanRegistryItem(d, item);
  }
}

void ScanEngine::scanFileItem(const Definition& d, const FileItem& item) {
  const std::string path =
      expandItemPath(item.path, item.kind, setup_->pathContext, Expansion::All);
  if (!ports_.files.exists(path)) return;
  if (item.size != kAnySize) {
    const std::optional<uint64_t> size = ports_.files.fileSize(path);
    if (!size || sizeText(*size) != item.size) return;
  }
  report(pathRow(d.name, path, d.info, item.kind));
}

void ScanEngine::scanRegistryItem(const Definition& d, const RegistryItem& item) {
  const std::optional<platform::RootKey> root = settings::parseRootName(item.root);
  if (!root) return;
  platform::Registry& registry = ports_.store.registry();
  if (item.kind == kind::kRegistryValue) {
    const std::optional<std::string> data =
        readRegistryItemData(registry, *root, item.keyPath, item.valueName);
    if (data && (item.data == kAnySize || *data == item.data))
      report(registryRow(d.name, d.info, kind::kRegistryValue, item.root, item.keyPath,
                         item.valueName, *data));
  } else if (item.kind == kind::kRegistryKey) {
    platform::ScopedKey key(registry);
    if (key.open(*root, item.keyPath, platform::RegistryAccess::Full) == 0)
      report(registryRow(d.name, d.info, kind::kRegistryKey, item.root, item.keyPath,
                         item.valueName, item.data));
  }
}

bool ScanEngine::enterable(const std::string& path, const FolderEntry& entry) const {
  // A junction or symbolic link is examined but not entered: it leads to a
  // tree that is walked where it lives, or back up into this one.
  return entry.isFolder() && !entry.isLink() && !winpath::contains(path, kSkippedFolder);
}

void ScanEngine::scanFolderTree(const std::string& top) {
  observer_->setLabel(ScanLabel::Progress, texts::kProgressFullScan);
  std::optional<DigestIndex> ownIndex;
  digestIndex_ = setup_->awaitDigestIndex ? setup_->awaitDigestIndex() : nullptr;
  if (!digestIndex_) digestIndex_ = &ownIndex.emplace(*setup_->digestTable);
  DigestWorkers workers(ports_.files, setup_->digestWorkers, flags_.stopRequest);
  digestWorkers_ = &workers;

  std::vector<Frame> stack;
  stack.push_back({top, listFolder(top)});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.entries->size()) {
      stack.pop_back();
      continue;
    }
    if (stopRequested()) break;
    const FolderEntry& entry = (*frame.entries)[frame.next++];
    const std::string path = winpath::join(frame.folder, entry.name);
    // At the top every entry is examined, folders included; below it, files.
    if ((stack.size() == 1 || !entry.isFolder()) && !examine(path, entry)) break;
    if (enterable(path, entry))
      stack.push_back({path, listFolder(path)});  // `frame` may move
  }
  completeInWalkOrder(/*waitForAll=*/true);
  digestWorkers_ = nullptr;
  digestIndex_ = nullptr;
}

std::shared_ptr<const std::vector<FolderEntry>> ScanEngine::listFolder(const std::string& folder) {
  return readAhead_ ? readAhead_->entries(folder) : FolderReadAhead::listNow(ports_.files, folder);
}

// The walk goes on while candidate files are digested: an entry is counted,
// and its findings reported, when it and every entry before it are done, so
// the findings stand in walk order whatever the order the digests end in.
// False when Stop ended a digest: the walk ends there.
bool ScanEngine::examine(const std::string& path, const FolderEntry& entry) {
  digestIndex_->matches(entry.name, sizeTextValue(entry.size), &matches_);
  if (matches_.empty() && examining_.empty()) {  // nothing to wait for, no copy of the path
    complete(path, matches_, nullptr, /*shown=*/false);
    return true;
  }
  Examined& examined = examining_.emplace_back(Examined{path, matches_, nullptr});
  if (!matches_.empty()) {
    // A digest made on this thread: the file is the current item meanwhile.
    if (!digestWorkers_->parallel()) showCurrent(examined);
    examined.job = std::make_unique<DigestJob>();
    examined.job->path = path;
    ++digestsInFlight_;
    digestWorkers_->submit(examined.job.get());
  }
  return completeInWalkOrder(/*waitForAll=*/false);
}

// Completes the entries at the front whose digests are done; waits for the
// first one only when too many are under way (or for all of them at the end
// of the walk). False when Stop ended a digest.
bool ScanEngine::completeInWalkOrder(bool waitForAll) {
  constexpr size_t kMaxWaitingEntries = 4096;
  while (!examining_.empty()) {
    Examined& first = examining_.front();
    if (first.job) {
      DigestJob::State state = digestWorkers_->state(*first.job);
      if (state == DigestJob::State::Queued) {
        if (!waitForAll && digestsInFlight_ < digestWorkers_->jobsInFlightWanted() &&
            examining_.size() < kMaxWaitingEntries)
          return true;
        showCurrent(first);  // what the scan waits for
        awaitJobAhead();
        state = digestWorkers_->wait(*first.job);
      }
      if (state == DigestJob::State::Stopped) {
        dropUnfinished();
        return false;
      }
      --digestsInFlight_;
    }
    complete(first.path, first.matches, first.job.get(), first.shown);
    examining_.pop_front();
  }
  return true;
}

// The workers take the jobs in walk order: once a job halfway through those
// under way is done, nearly all before it are done too. Waiting for it wakes
// the walk once for many jobs instead of once for each.
void ScanEngine::awaitJobAhead() {
  size_t ahead = digestsInFlight_ / 2;
  for (const Examined& entry : examining_) {
    if (!entry.job) continue;
    if (ahead-- == 0) {
      digestWorkers_->wait(*entry.job);
      return;
    }
  }
}

void ScanEngine::showCurrent(Examined& entry) {
  if (entry.shown) return;
  observer_->setLabel(ScanLabel::CurrentItem, entry.path);
  entry.shown = true;
}

void ScanEngine::complete(const std::string& path, const std::vector<uint32_t>& matches,
                          const DigestJob* job, bool shown) {
  if (!shown) observer_->setLabel(ScanLabel::CurrentItem, path);
  if (job && !job->digest.empty()) {
    // One digest for the file, compared with every row it matched, in order;
    // the file's digest is upper case, a row's digest in either case matches.
    const DigestTable& table = *setup_->digestTable;
    for (uint32_t i : matches) {
      const DigestRowView row = table[i];
      if (text::equalsIgnoreCaseAscii(job->digest, row.digest))
        report(pathRow(std::string(row.name), path, std::string(row.type), kind::kMd5));
    }
  }
  observer_->setLabel(ScanLabel::Count, texts::examinedCount(++examined_));
}

// Stop ended a digest: the entries from there on are not examined. Every
// digest still under way ends at its next block; they are waited for, so
// that no worker is left with a job that is gone.
void ScanEngine::dropUnfinished() {
  for (const Examined& entry : examining_)
    if (entry.job) digestWorkers_->wait(*entry.job);
  examining_.clear();
  digestsInFlight_ = 0;
}

}  // namespace scan
