// The start-up watcher's findings: the snapshot of a Run key, what changed
// between two snapshots, and each change as an event with its fields apart
// and as its report text.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agent {

// Value name -> value data, ordered byte-wise by name.
using StartupSnapshot = std::map<std::string, std::string>;

struct StartupChange {
  enum class Kind { Added, Changed, Removed };
  Kind kind;
  std::string name;
  std::string data;  // the new data; for a removal the data the value had
  bool operator==(const StartupChange&) const = default;
};

// Every value added, changed or removed from `before` to `after`, in name order.
std::vector<StartupChange> diffSnapshots(const StartupSnapshot& before, const StartupSnapshot& after);

// The key's last-write time as reports carry it: "15/03/2008  14:05:09".
std::string reportTimeText(int year, int month, int day, int hour, int minute, int second);

// "#HKEY_CURRENT_USER\" + keyPath; for a root without a name only keyPath.
std::string rootMarker(std::string_view rootName, std::string_view keyPath);

// One change as a complete report: its text followed by the root marker.
//   added:   time "@ADD@" name "@" data
//   changed: "\r\n " time "CHANGED: " name data
//   removed: "\r\n " time "Errased: " name " = " old data
std::string startupReport(const StartupChange& change, std::string_view time,
                          std::string_view marker);
// The report of a failed wait.
std::string waitFailedReport(std::string_view marker);

inline constexpr const char* kAddedKind = "ADD";

// One change a start-up watcher saw, with its fields kept apart: a value
// name or data holding "@" or "#" stays what it is. `marker` is the root
// marker and key path (rootMarker). A failed wait has no change.
struct StartupEvent {
  std::optional<StartupChange> change;
  std::string time;
  std::string marker;
  bool operator==(const StartupEvent&) const = default;
};
// The event as its report text (startupReport, or waitFailedReport).
std::string reportText(const StartupEvent& event);

// Events handed from the watcher threads to the agent window, in order; each
// is taken exactly once.
class StartupReportQueue {
 public:
  void push(StartupEvent event);
  std::vector<StartupEvent> takeAll();

 private:
  std::mutex mutex_;
  std::deque<StartupEvent> events_;
};

}  // namespace agent
