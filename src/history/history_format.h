// The history as text: the console's lines and the CSV export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/history_event.h"

namespace history {

// "YYYY-MM-DD HH:MM:SS" in the machine's local time.
std::string formatLocalTime(int64_t secondsSince1970);

// time<TAB>program<TAB>event<TAB>name<TAB>location<TAB>outcome, without the line
// end; tabs and line breaks inside a field become spaces.
std::string consoleLine(const HistoryEvent& event);

// The whole CSV file: UTF-8 with a byte-order mark (so a spreadsheet reads it as
// UTF-8), a header row, CRLF line ends, fields quoted where needed.
std::string csvDocument(const std::vector<HistoryEvent>& newestFirst);

}  // namespace history
