// The agent's decisions: which new files and which new start-up entries become
// alerts, and the hand-over of each finding to the main program, one at a
// time. Platform-free; the agent window feeds it and supplies the few
// platform services through the small interfaces below. Everything here runs
// on the agent's window thread.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "agent/agent_channel.h"
#include "agent/startup_report.h"
#include "agent/detection_table.h"
#include "history/history_recorder.h"

namespace agent {

// The Run value names of the product itself.
const std::array<std::string_view, 7>& ownRunNames();
bool isOwnRunName(std::string_view name);  // exact, case matters
// A command line that starts `program` (the main program of our folder):
// the path quoted or not, alone or followed by " boot"; the path compared as
// Windows compares names.
bool startsProgram(std::string_view commandLine, std::string_view program);

// A row's size text matches the file's: equal, or the row says "default".
bool sizeMatches(std::string_view rowSize, std::string_view fileSize);

// Platform services the detection needs.
class AlertPoster {
 public:
  virtual ~AlertPoster() = default;
  virtual void post(intptr_t window, unsigned message) = 0;  // PostMessage(window, message, 0, 0)
};
class FileSizes {
 public:
  virtual ~FileSizes() = default;
  virtual std::optional<uint64_t> sizeOf(const std::string& path) = 0;  // nullopt: cannot tell
  // The path with its short (8.3) components in their long form; the path
  // itself when it cannot be resolved.
  virtual std::string longPath(const std::string& path) { return path; }
};
class AgentLog {
 public:
  virtual ~AgentLog() = default;
  virtual void logLine(const std::string& line) = 0;
};

// One new file as the check sees it: its path, when it was seen, and its
// current size in decimal ("" when its status cannot be read).
struct FileCheckRequest {
  std::string path;
  std::string time;
  std::string size;
};

struct DetectionCounters {
  uint64_t filesSeen = 0;      // new paths handed in
  uint64_t filesChecked = 0;   // new paths looked up in the table
  uint64_t alertsRaised = 0;   // WM_AGENT_ALERT posted
  uint64_t findingsDropped = 0;
};

// What waits for the main program's answer is bounded: a finding of a
// listed file is never dropped (it waits once per path and row, so the table
// bounds them); start-up findings beyond this many bytes are dropped, the
// newest first, each with a log line.
inline constexpr size_t kMaxQueuedStartupBytes = 1 << 20;

class AgentDetection {
 public:
  AgentDetection(DetectionTable table, AgentChannel& channel, TrustedZone& trust,
                 AlertPoster& poster, FileSizes& sizes, AgentLog& log,
                 size_t maxQueuedStartupBytes = kMaxQueuedStartupBytes);

  const DetectionTable& table() const { return table_; }
  // The main program of our folder: a Run value under one of our own names
  // is ours only when it starts this program. Unset, no value is ours.
  void setOwnProgram(std::string path) { ownProgram_ = std::move(path); }

  // A file or folder appeared: a listed path waits, in arrival order, for the
  // next check (a path that waits already is not queued twice). The channel
  // learns of the newest new file ("agent_file_check", "agent_file_time",
  // "agent_file_object") at most once per check period and never while an
  // alert waits for its answer (see noteNewestFile).
  void onFileAdded(const std::string& path, const std::string& time);
  // A listed path changed or was found where it may have been missed: it is
  // checked again at the next check; a finding it already gave at the same
  // size is not given twice.
  void recheck(const std::string& path, const std::string& time);
  // A path and everything below it are gone: what they gave is forgotten.
  void forgetTree(const std::string& path);
  // Timer 2: checks every waiting path, in arrival order, and starts a new
  // note period.
  void checkPendingFiles();
  // One request against the table: one finding per matching, untrusted row.
  void checkPendingFile(const FileCheckRequest& request);
  // One change a start-up watcher saw.
  void onStartupEvent(const StartupEvent& event);
  // Raises the next queued finding when the main program has answered the
  // last one. Returns true when something is still queued.
  bool deliverNextFinding();

  // Where each raised alert is recorded (none: not recorded).
  void setHistory(history::HistoryRecorder* recorder) { history_ = recorder; }

  void resetTrustVerdict() { trusted_ = false; }  // WM_AGENT_TRUST_RESET
  bool trustVerdict() const { return trusted_; }

  size_t queuedFiles() const { return files_.size(); }
  size_t queuedFindings() const { return findings_.size(); }
  const DetectionCounters& counters() const { return counters_; }

 private:
  struct PendingFile {
    std::string path;
    std::string time;
    bool recheck = false;
  };
  struct FileFinding {
    FileAlert alert;
    std::string waitingId;  // path key and row
  };
  struct StartupFinding {
    StartupAlert alert;
    std::string runName;
  };
  using Finding = std::variant<FileFinding, StartupFinding>;

  void queueFile(const std::string& path, const std::string& time, bool recheck);
  void checkFile(const FileCheckRequest& request, bool recheck);
  void noteNewestFile();
  void enqueueStartup(StartupFinding finding);
  static size_t startupCost(const StartupFinding& finding);
  bool stillTrusted(const Finding& finding);
  void raise(const Finding& finding);
  void handleStartupFields(const StartupAlert& alert, const std::optional<std::string>& kind,
                           const std::string* runData);

  DetectionTable table_;
  AgentChannel& channel_;
  TrustedZone& trust_;
  AlertPoster& poster_;
  FileSizes& sizes_;
  AgentLog& log_;
  size_t maxQueuedStartupBytes_;
  std::string ownProgram_;
  history::HistoryRecorder* history_ = nullptr;

  std::deque<PendingFile> files_;
  std::unordered_map<std::string, size_t> waiting_;  // pathKey -> index in files_ + checked_
  std::optional<PendingFile> unnoted_;  // the newest new file the channel has not been told of
  bool noteTriedThisPeriod_ = false;
  size_t checked_ = 0;  // files taken from the front of files_ so far
  std::deque<Finding> findings_;
  size_t queuedStartupBytes_ = 0;
  // The rows each listed path gave a finding for since it was last new or
  // gone: a recheck does not give them again. Bounded by the table.
  std::unordered_map<std::string, std::unordered_set<std::string>> given_;
  std::unordered_set<std::string> waitingFiles_;  // waitingId of each queued file finding
  std::string startupCandidate_;  // Run value name of the last report that named one
  bool trusted_ = false;          // the last trust verdict
  DetectionCounters counters_;
};

}  // namespace agent
