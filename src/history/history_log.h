// The protection history in an SQLite database shared by torvane.exe,
// Wardsel.exe and tvscan.exe. Write-ahead logging keeps the file whole when a
// program is killed or the machine stops, and lets readers and one writer work
// at the same time; writers from other processes wait for each other up to
// kBusyTimeoutMs.
//
// Failure: nothing here throws. A file that is not a database or is damaged is
// renamed to "<path>.damaged-<seconds>" when the log is opened and a new one is
// started. A database that cannot be opened or written (locked, read-only, full
// disk) loses the event: append() says why, record() hands the reason to the
// loss handler. After a write found the database locked for the whole busy
// timeout, writes for the next kLockedPauseMs do not wait at all, so a lock
// held for long costs a scan one wait, not one per event. One object may be
// used from several threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "history/history_recorder.h"

struct sqlite3;

namespace history {

class HistoryLog final : public HistoryRecorder {
 public:
  static constexpr int kBusyTimeoutMs = 2000;
  static constexpr int kLockedPauseMs = 10000;

  // Opens or creates the database at `path` (UTF-8); its folder must exist.
  // `busyTimeoutMs`: how long a write waits for another writer.
  explicit HistoryLog(std::string path, int busyTimeoutMs = kBusyTimeoutMs);
  ~HistoryLog() override;
  HistoryLog(const HistoryLog&) = delete;
  HistoryLog& operator=(const HistoryLog&) = delete;

  const std::string& path() const { return path_; }
  bool isOpen() const;
  // What opening did that a user may want to know (a damaged file moved
  // aside, or why it could not be opened); empty when all went well.
  std::string openNote() const;

  // Adds one event (stamped with the current time when its time is 0).
  // False when the event is lost; *why then says why.
  [[nodiscard]] bool append(const HistoryEvent& event, std::string* why = nullptr);

  // append(), with a lost event's reason going to the loss handler.
  void record(const HistoryEvent& event) override;
  // Set before the log is shared between threads.
  void setLossHandler(std::function<void(const std::string& why)> handler);

  // Up to `limit` events, newest first, after skipping the `offset` newest.
  // False (and *out empty) when the history cannot be read.
  [[nodiscard]] bool newest(size_t limit, std::vector<HistoryEvent>* out, size_t offset = 0,
                            std::string* why = nullptr);

 private:
  bool openLocked(bool repairDamage);
  void closeLocked();
  // The busy timeout, or none while a lock that outlasted it may still be held.
  void chooseBusyWaitLocked();
  void noteResultLocked(int status);

  const std::string path_;
  const int busyTimeoutMs_;
  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::string openNote_;
  std::optional<std::chrono::steady_clock::time_point> lockedAt_;
  std::function<void(const std::string&)> lossHandler_;
};

}  // namespace history
