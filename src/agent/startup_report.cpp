/*
 * Turns two snapshots of a Run key into a list of changes and formats each change, or a failed
 * wait, as report text that ends in a root marker. It also hands events between threads.
 * diffSnapshots does one merge pass over the two ordered maps. reportText chooses between
 * startupReport and waitFailedReport. StartupReportQueue keeps pushed events under its mutex until
 * takeAll moves them all out at once.
 */
#include "agent/startup_report.h"

#include <cstdio>

namespace agent {

std::vector<StartupChange> diffSnapshots(const StartupSnapshot& before, const StartupSnapshot& after) {
  std::vector<StartupChange> changes;
  auto b = before.begin();
  auto a = after.begin();
  // This is a merge walk over two maps sorted by name. Each step advances the side with the
  // smaller name, or both sides when the names match, so the work is linear and changes come out
  // in name order.
  while (b != before.end() || a != after.end()) {
    // A name left only in before, or sorting first, was removed. For example, before {A,B} and
    // after {B,C} give A removed, B compared and C added.
    if (a == after.end() || (b != before.end() && b->first < a->first)) {
      changes.push_back({StartupChange::Kind::Removed, b->first, b->second});
      ++b;
    } else if (b == before.end() || a->first < b->first) {
      changes.push_back({StartupChange::Kind::Added, a->first, a->second});
      ++a;
    } else {
      // Matching names with equal data give no change; a change records the after data.
      if (a->second != b->second) changes.push_back({StartupChange::Kind::Changed, a->first, a->second});
      ++a;
      ++b;
    }
  }
  return changes;
}

std::string reportTimeText(int year, int month, int day, int hour, int minute, int second) {
  char buffer[64];
  // Day, month, year and time in that order: 2008,3,15,14,5,9 gives "15/03/2008  14:05:09".
  // snprintf truncates anything past the 64-byte buffer.
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%d  %02d:%02d:%02d", day, month, year, hour,
                minute, second);
  return buffer;
}

std::string rootMarker(std::string_view rootName, std::string_view keyPath) {
  std::string marker;
  // An empty root name adds neither the "#" nor the backslash.
  if (!rootName.empty()) marker.append("#").append(rootName).append("\\");
  return marker.append(keyPath);
}

std::string startupReport(const StartupChange& change, std::string_view time,
                          std::string_view marker) {
  std::string report;
  switch (change.kind) {
    case StartupChange::Kind::Added:
      report.append(time).append("@").append(kAddedKind).append("@").append(change.name)
          .append("@").append(change.data);
      break;
    case StartupChange::Kind::Changed:
      report.append("\r\n ").append(time).append("CHANGED: ").append(change.name).append(change.data);
      break;
    case StartupChange::Kind::Removed:
      report.append("\r\n ").append(time).append("Errased: ").append(change.name).append(" = ")
          .append(change.data);
      break;
  }
  // Every kind of change gets the marker appended at its end.
  return report.append(marker);
}

std::string waitFailedReport(std::string_view marker) {
  return std::string("ERROR IN WAIT FOR SINGLE OBJECT") + "error in wait for single object" +
         std::string(marker);
}

std::string reportText(const StartupEvent& event) {
  return event.change ? startupReport(*event.change, event.time, event.marker)
                      : waitFailedReport(event.marker);
}

void StartupReportQueue::push(StartupEvent event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

std::vector<StartupEvent> StartupReportQueue::takeAll() {
  std::lock_guard lock(mutex_);
  // Moving the events out and clearing the deque under one lock puts an event pushed meanwhile in
  // either this batch or the next one, and never in both.
  std::vector<StartupEvent> out(std::make_move_iterator(events_.begin()),
                                std::make_move_iterator(events_.end()));
  events_.clear();
  return out;
}

}  // namespace agent
