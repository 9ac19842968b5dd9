/*
 * Reads the whole history at a path through HistoryLog and answers two questions about it: whether
 * an event with given fields is there, and which event of a program and name comes first. Each
 * lookup opens the log again and scans every event in the order HistoryLog::newest hands them
 * over.
 */
#include "support/history_lookup.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "history/history_log.h"

namespace testing_support {
namespace {

// SIZE_MAX as the count asks for every event. A failed read marks the test failed but lets it go
// on with what `events` holds then, so the lookups find nothing in an unread history.
std::vector<history::HistoryEvent> everyEvent(const std::string& databasePath) {
  history::HistoryLog log(databasePath);
  std::vector<history::HistoryEvent> events;
  if (!log.newest(SIZE_MAX, &events)) ADD_FAILURE() << databasePath << ": the history cannot be read";
  return events;
}

}  // namespace

// Program, event, name, location and outcome are compared; any other field, such as the time, is
// left out.
bool historyHolds(const std::string& databasePath, const history::HistoryEvent& wanted) {
  for (const history::HistoryEvent& e : everyEvent(databasePath))
    if (e.program == wanted.program && e.event == wanted.event && e.name == wanted.name &&
        e.location == wanted.location && e.outcome == wanted.outcome)
      return true;
  return false;
}

std::optional<history::HistoryEvent> newestEvent(const std::string& databasePath, const std::string& program,
                                                 const std::string& event) {
  // The first match in the order newest() gives is returned.
  for (const history::HistoryEvent& e : everyEvent(databasePath))
    if (e.program == program && e.event == event) return e;
  return std::nullopt;
}

}  // namespace testing_support
