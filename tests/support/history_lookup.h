// What a test asks of a history the programs under test wrote.
#pragma once

#include <optional>
#include <string>

#include "history/history_event.h"

namespace testing_support {

// True when the history at `databasePath` holds an event equal to `wanted` in
// every field but the time (which the recording program chose).
bool historyHolds(const std::string& databasePath, const history::HistoryEvent& wanted);

// The newest event of `program` named `event`; nullopt when there is none.
std::optional<history::HistoryEvent> newestEvent(const std::string& databasePath, const std::string& program,
                                                 const std::string& event);

}  // namespace testing_support
