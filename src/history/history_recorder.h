// The port through which engines and windows record history events. Recording
// never fails for the caller and never waits long: an event the store cannot
// take is lost, and the recorder alone decides whether anyone is told.
#pragma once

#include <string>
#include <string_view>

#include "history/history_event.h"

namespace history {

class HistoryRecorder {
 public:
  virtual ~HistoryRecorder() = default;
  virtual void record(const HistoryEvent& event) = 0;
};

// Records nothing: for code run without a history (tests, tools).
class NoHistory final : public HistoryRecorder {
 public:
  void record(const HistoryEvent&) override {}
};

// Names the program in every event and passes it on: each program gives its
// engines one of these over its log.
class ProgramHistory final : public HistoryRecorder {
 public:
  ProgramHistory(HistoryRecorder& target, std::string_view program)
      : target_(target), program_(program) {}
  void record(const HistoryEvent& event) override {
    HistoryEvent named = event;
    named.program = program_;
    target_.record(named);
  }

 private:
  HistoryRecorder& target_;
  const std::string program_;
};

// Records to `recorder` when there is one: engines hold an optional recorder.
inline void recordTo(HistoryRecorder* recorder, const HistoryEvent& event) {
  if (recorder != nullptr) recorder->record(event);
}

}  // namespace history
