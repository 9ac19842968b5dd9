// One entry of the protection history: what a program did, to what, and how
// it ended. Stored by HistoryLog, shown newest first by tvscan and the
// quarantine and history dialog.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace history {

struct HistoryEvent {
  int64_t time = 0;        // seconds since 1970-01-01 UTC; 0: the log stamps the time of recording
  std::string program;     // kProgramTorvane, kProgramAgent or kProgramConsole
  std::string event;       // one of the event names below
  std::string name;        // what it concerns: a definition name, a scan kind, a data file...
  std::string location;    // where: a path, a registry key, a scan location
  std::string outcome;     // how it ended, in words
};

// An event of now, for the program's recorder to name (see ProgramHistory).
inline HistoryEvent makeEvent(std::string_view event, std::string name, std::string location,
                              std::string outcome) {
  return HistoryEvent{0, {}, std::string(event), std::move(name), std::move(location),
                      std::move(outcome)};
}

// The programs that record.
inline constexpr std::string_view kProgramTorvane = "torvane.exe";
inline constexpr std::string_view kProgramAgent = "Wardsel.exe";
inline constexpr std::string_view kProgramConsole = "tvscan.exe";

// Event names as stored. Only ever added to: stored histories keep them.
inline constexpr std::string_view kScanStart = "scan-start";
inline constexpr std::string_view kScanEnd = "scan-end";
inline constexpr std::string_view kFinding = "finding";
inline constexpr std::string_view kRemedy = "remedy";                  // one row of a remedy
inline constexpr std::string_view kAlert = "alert";                    // raised by the agent
inline constexpr std::string_view kAlertAnswer = "alert-answer";       // trust, skip or block
inline constexpr std::string_view kQuarantineRestore = "quarantine-restore";
inline constexpr std::string_view kQuarantineDelete = "quarantine-delete";
inline constexpr std::string_view kUpdate = "update";                  // an update check or install
inline constexpr std::string_view kDataFile = "data-file";             // a data file replaced

}  // namespace history
