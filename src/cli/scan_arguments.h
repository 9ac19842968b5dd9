// The command line of tvscan.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct ScanArguments {
  bool full = false;
  std::optional<std::string> path;      // top folder of the full scan
  std::optional<std::string> database;  // another torvane.ini
  int threads = 0;  // digesting threads of the full scan; 0: one per logical processor
  bool remedy = false;
  bool quiet = false;
  bool help = false;
  bool history = false;                        // print the protection history instead of scanning
  std::optional<std::string> csv;              // with --history: write it to this CSV file
  std::optional<std::string> historyDatabase;  // another history database
  // Instead of a scan: one command on the quarantine.
  enum class Quarantine { None, List, Restore, Delete };
  Quarantine quarantine = Quarantine::None;
  std::optional<std::string> quarantineId;  // --restore, --delete-quarantined
};

// The arguments, or nullopt with *error saying what is wrong.
std::optional<ScanArguments> parseScanArguments(const std::vector<std::string>& args,
                                                std::string* error);

extern const char kScanUsage[];
inline constexpr int kMaxScanThreads = 16;

}  // namespace cli
