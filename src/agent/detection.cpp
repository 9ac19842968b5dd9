#include "agent/detection.h"

#include <array>

#include "scan/definition_database.h"
#include "settings/key_layout.h"
#include "agent/path_key.h"

namespace agent {

const std::array<std::string_view, 7>& ownRunNames() {
  static constexpr std::array<std::string_view, 7> kOwn = {
      "Torvane",     "TorvaneUpdate",     "SkyvernUpdate",    "Torvane_ENG",
      "Torvane_KOR", "TorvaneUpdate_ENG", "TorvaneUpdate_KOR"};
  return kOwn;
}

bool isOwnRunName(std::string_view name) {
  for (std::string_view own : ownRunNames())
    if (name == own) return true;
  return false;
}

// What settings write for the start-up entry is the quoted path and " boot";
// the path alone, quoted or not, and the unquoted path with " boot" are ours too.
bool startsProgram(std::string_view commandLine, std::string_view program) {
  if (program.empty()) return false;
  std::string_view line = commandLine;
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  constexpr std::string_view kBoot = " boot";
  auto isProgram = [&](std::string_view path) {
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    return pathKey(path) == pathKey(program);
  };
  if (isProgram(line)) return true;
  return line.size() > kBoot.size() && line.substr(line.size() - kBoot.size()) == kBoot &&
         isProgram(line.substr(0, line.size() - kBoot.size()));
}

bool sizeMatches(std::string_view rowSize, std::string_view fileSize) {
  return rowSize == fileSize || rowSize == scan::kAnySize;
}

// --- AgentDetection ---

AgentDetection::AgentDetection(DetectionTable table, AgentChannel& channel, TrustedZone& trust,
                               AlertPoster& poster, FileSizes& sizes, AgentLog& log,
                               size_t maxQueuedStartupBytes)
    : table_(std::move(table)),
      channel_(channel),
      trust_(trust),
      poster_(poster),
      sizes_(sizes),
      log_(log),
      maxQueuedStartupBytes_(maxQueuedStartupBytes) {}

void AgentDetection::onFileAdded(const std::string& path, const std::string& time) {
  ++counters_.filesSeen;
  unnoted_ = PendingFile{path, time};
  if (!noteTriedThisPeriod_) {
    noteTriedThisPeriod_ = true;
    noteNewestFile();
  }
  ++counters_.filesChecked;
  const std::string longPath = mayHoldShortName(path) ? sizes_.longPath(path) : path;
  if (table_.lists(longPath)) queueFile(longPath, time, /*recheck=*/false);
}

void AgentDetection::recheck(const std::string& path, const std::string& time) {
  const std::string longPath = mayHoldShortName(path) ? sizes_.longPath(path) : path;
  if (table_.lists(longPath)) queueFile(longPath, time, /*recheck=*/true);
}

void AgentDetection::queueFile(const std::string& path, const std::string& time, bool recheck) {
  const std::string key = pathKey(path);
  if (const auto it = waiting_.find(key); it != waiting_.end()) {
    // Waiting already: a new file is a new file, whatever waited before.
    if (!recheck) files_[it->second - checked_].recheck = false;
    return;
  }
  waiting_.emplace(key, checked_ + files_.size());
  files_.push_back(PendingFile{path, time, recheck});
}

void AgentDetection::forgetTree(const std::string& path) {
  const std::string key = pathKey(path);
  const std::string below = !key.empty() && key.back() == '\\' ? key : key + "\\";
  for (auto it = given_.begin(); it != given_.end();)
    it = it->first == key || it->first.compare(0, below.size(), below) == 0 ? given_.erase(it) : std::next(it);
}

// Each note costs three registry writes, and nobody reads a note of a file
// that matches no row: in a burst only the first new file of a check period
// is noted at once, the newest of the rest at the end of the check. A note
// must not overwrite the payload of an alert the main program has not read
// yet; it waits until that alert is answered.
void AgentDetection::noteNewestFile() {
  if (!unnoted_ || !findings_.empty() || channel_.alertPending()) return;
  channel_.noteNewFile(unnoted_->path, unnoted_->time);
  unnoted_.reset();
}

void AgentDetection::checkPendingFiles() {
  while (!files_.empty()) {
    PendingFile file = std::move(files_.front());
    files_.pop_front();
    ++checked_;
    waiting_.erase(pathKey(file.path));
    // A file that is gone has the size "" and matches only rows that accept any size.
    const std::optional<uint64_t> size = sizes_.sizeOf(file.path);
    checkFile(FileCheckRequest{std::move(file.path), std::move(file.time),
                               size ? std::to_string(*size) : std::string()},
              file.recheck);
  }
  deliverNextFinding();
  noteNewestFile();
  noteTriedThisPeriod_ = false;
}

void AgentDetection::checkPendingFile(const FileCheckRequest& request) { checkFile(request, false); }

void AgentDetection::checkFile(const FileCheckRequest& request, bool recheck) {
  const std::string key = pathKey(request.path);
  if (!recheck) given_.erase(key);  // a new file: what the path gave before is past
  for (const size_t rowNumber : table_.rowsFor(request.path)) {
    const DetectionRowView row = table_.row(rowNumber);
    if (!sizeMatches(row.size, request.size)) continue;
    trusted_ = trust_.isFileTrusted(request.path, request.size);
    if (trusted_) {
      // Clearing the flag must not cancel an alert the main program has not read yet.
      if (findings_.empty() && !channel_.alertPending()) channel_.clearFileFlag();
      continue;
    }
    // A row matches at one size, or at any size ("default"): once given, a
    // change of the same file does not give it again.
    const std::string rowId = std::to_string(rowNumber);
    if (!given_[key].insert(rowId).second && recheck) continue;
    // The same file and row waiting already (made again and again while an
    // alert waits) wait once.
    std::string waitingId = key + '\n' + rowId;
    if (!waitingFiles_.insert(waitingId).second) continue;
    findings_.push_back(
        FileFinding{FileAlert{request.time, std::string(row.name), request.path, std::string(row.size)},
                    std::move(waitingId)});
  }
}

void AgentDetection::onStartupEvent(const StartupEvent& event) {
  if (event.change && event.change->kind == StartupChange::Kind::Added) {
    const StartupChange& added = *event.change;
    handleStartupFields(StartupAlert{event.time, added.name, added.data + event.marker}, kAddedKind,
                        &added.data);
    return;
  }
  // Other changes show as their whole report text, as a report without fields.
  handleStartupFields(StartupAlert{reportText(event), std::nullopt, std::nullopt}, std::nullopt, nullptr);
}

void AgentDetection::handleStartupFields(const StartupAlert& alert, const std::optional<std::string>& kind,
                                         const std::string* runData) {
  if (alert.name) startupCandidate_ = *alert.name;
  trusted_ = trust_.isStartupTrusted(startupCandidate_);
  // Our own name is ours only when it starts our own program: anything else
  // under it is a new entry like any other.
  const bool own = isOwnRunName(startupCandidate_) && runData && startsProgram(*runData, ownProgram_);
  if (!trusted_ && kind == kAddedKind && !own) {
    enqueueStartup(StartupFinding{alert, startupCandidate_});
    deliverNextFinding();
    return;
  }
  // Reports that raise nothing still show in the start-up values, unless that
  // would overwrite the payload of an alert waiting for its answer.
  if (findings_.empty() && !channel_.alertPending()) channel_.writeStartupFields(alert);
}

size_t AgentDetection::startupCost(const StartupFinding& f) {
  return f.runName.size() + f.alert.time.size() + (f.alert.name ? f.alert.name->size() : 0) +
         (f.alert.path ? f.alert.path->size() : 0) + 128;
}

// A flood of new Run values must not push out what matters: a listed file's
// finding always waits; start-up findings beyond the byte budget are dropped,
// the newest first (the first of a flood is the one to see).
void AgentDetection::enqueueStartup(StartupFinding finding) {
  const size_t cost = startupCost(finding);
  if (queuedStartupBytes_ + cost > maxQueuedStartupBytes_) {
    ++counters_.findingsDropped;
    log_.logLine("Alert queue full, finding dropped: " + finding.runName);
    return;
  }
  queuedStartupBytes_ += cost;
  findings_.push_back(std::move(finding));
}

bool AgentDetection::stillTrusted(const Finding& finding) {
  // The user may have trusted the item from an earlier alert while this one waited.
  if (const FileFinding* file = std::get_if<FileFinding>(&finding))
    return trust_.isFileTrusted(file->alert.path, file->alert.size);
  return trust_.isStartupTrusted(std::get<StartupFinding>(finding).runName);
}

bool AgentDetection::deliverNextFinding() {
  while (!findings_.empty()) {
    if (channel_.alertPending()) return true;
    const Finding finding = std::move(findings_.front());
    findings_.pop_front();
    if (const StartupFinding* startup = std::get_if<StartupFinding>(&finding))
      queuedStartupBytes_ -= startupCost(*startup);
    else
      waitingFiles_.erase(std::get<FileFinding>(finding).waitingId);
    if (stillTrusted(finding)) continue;
    raise(finding);
    break;
  }
  return !findings_.empty();
}

void AgentDetection::raise(const Finding& finding) {
  if (const FileFinding* file = std::get_if<FileFinding>(&finding)) {
    // The listed file's own note comes right before its alert, whatever was
    // noted in between.
    channel_.noteNewFile(file->alert.path, file->alert.time);
    channel_.raiseFileAlert(file->alert);
    history::recordTo(history_, history::makeEvent(history::kAlert, file->alert.object, file->alert.path, "raised"));
  } else {
    const StartupAlert& alert = std::get<StartupFinding>(finding).alert;
    channel_.writeStartupFields(alert);
    channel_.raiseStartupFlag();
    history::recordTo(history_, history::makeEvent(history::kAlert, alert.name.value_or(""),
                                                   alert.path.value_or(""), "raised"));
  }
  poster_.post(channel_.mainWindow(), kWmAgentAlert);
  ++counters_.alertsRaised;
}

}  // namespace agent
