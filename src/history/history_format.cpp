#include "history/history_format.h"

#include <cstdio>
#include <ctime>
#include <string_view>

namespace history {
namespace {

std::string flattened(std::string_view field) {
  std::string out(field);
  for (char& c : out) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

// A field as a spreadsheet reads it back: quoted when it holds a comma, a quote
// or a line break, or starts or ends with a space. A field that a spreadsheet
// would take for a formula (a file name starting with "=", for example) gets a
// leading apostrophe, so opening the export never runs anything.
std::string csvField(std::string_view field) {
  std::string value;
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) {
    value += '\'';
  }
  value += field;
  const bool quote = value.find_first_of(",\"\r\n") != std::string::npos ||
                     (!value.empty() && (value.front() == ' ' || value.back() == ' '));
  if (!quote) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace

std::string formatLocalTime(int64_t secondsSince1970) {
  const std::time_t t = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &t) != 0) return "0000-00-00 00:00:00";
#else
  if (localtime_r(&t, &local) == nullptr) return "0000-00-00 00:00:00";
#endif
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string consoleLine(const HistoryEvent& event) {
  return formatLocalTime(event.time) + '\t' + flattened(event.program) + '\t' +
         flattened(event.event) + '\t' + flattened(event.name) + '\t' +
         flattened(event.location) + '\t' + flattened(event.outcome);
}

std::string csvDocument(const std::vector<HistoryEvent>& newestFirst) {
  std::string csv = "\xEF\xBB\xBF" "time,program,event,name,location,outcome\r\n";
  for (const HistoryEvent& event : newestFirst) {
    csv += formatLocalTime(event.time) + ',' + csvField(event.program) + ',' +
           csvField(event.event) + ',' + csvField(event.name) + ',' +
           csvField(event.location) + ',' + csvField(event.outcome) + "\r\n";
  }
  return csv;
}

}  // namespace history
