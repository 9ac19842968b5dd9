// A history recorder that keeps what it is given, for native unit tests.
#pragma once

#include <string>
#include <vector>

#include "history/history_recorder.h"

namespace fakes {

struct RecordedHistory final : history::HistoryRecorder {
  void record(const history::HistoryEvent& event) override { events.push_back(event); }

  // Each event as "event | name | location | outcome", oldest first.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.event + " | " + e.name + " | " + e.location + " | " + e.outcome);
    return out;
  }

  std::vector<history::HistoryEvent> events;
};

}  // namespace fakes
