// The user's answers to an alert of the agent, without a window: what an
// alert window reads of the channel when it opens, and what each of its
// buttons writes, ends and deletes, in order. The window shows the texts and
// the message these functions give.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "agent/agent_channel.h"
#include "history/history_recorder.h"
#include "platform/file_system.h"
#include "platform/processes.h"
#include "quarantine/protected_items.h"
#include "quarantine/quarantine.h"
#include "settings/registry_store.h"

namespace realtime {

// The item an alert window shows, read once when it opens. A pending
// start-up item wins over a pending file.
struct AlertItem {
  enum class Kind { None, Startup, File };
  Kind kind = Kind::None;
  std::string time, object, name;  // the three labels' texts (None: not read)
  std::string fileSize;            // file: "agent_file_size", for the trust entry
  std::string runPath;             // start-up: "agent_reg_path", value data + root marker + key
  bool operator==(const AlertItem&) const = default;
};

AlertItem readAlertItem(agent::AgentChannel& channel);

// The labels as the window shows them.
std::string timeLabel(const AlertItem& item);    // "Time : …"
std::string objectLabel(const AlertItem& item);  // "Object : …"
std::string nameLabel(const AlertItem& item);    // "Name : …"

// What the answers reach: the registry, the running processes, the files and
// a way to post a message to a window given by its published handle.
struct AlertPorts {
  settings::RegistryStore& store;
  platform::Processes& processes;
  platform::FileSystem& files;
  std::function<void(intptr_t window, unsigned message)> post;
  quarantine::Quarantine& quarantine;                // where Block puts what it removes
  const quarantine::ProtectedItems& protectedItems;  // what Block never removes
  history::HistoryRecorder* history = nullptr;  // records each answer (none: not recorded)
};

// How long Block waits for each ended process to exit before it deletes
// the file.
inline constexpr uint32_t kBlockProcessWaitMs = 1000;

namespace texts {
inline constexpr const char* kTrusted = "해당 항목을 신뢰영역에 추가하였습니다.";
inline constexpr const char* kBlocked = "해당 항목을 차단하였습니다.";
inline constexpr const char* kFileNotDeleted =
    "해당 항목을 차단하지 못하였습니다.\n파일을 삭제할 수 없습니다.";
inline constexpr const char* kStartupNotDeleted =
    "해당 항목을 차단하지 못하였습니다.\n시작 프로그램 항목을 삭제할 수 없습니다.";
inline constexpr const char* kProtectedNotBlocked =
    "해당 항목을 차단하지 않았습니다.\n보호된 시스템 항목은 치료하지 않았습니다.";
}  // namespace texts

// Confidence: records the item in the trusted zone, clears its own kind's
// flags (a file also "agent_file_check") and, for a file, posts the trust
// reset to the agent. The message to show.
std::string trustItem(const AlertItem& item, AlertPorts& ports);

// Skip and the close button: the three pending flags "0".
void skipItem(AlertPorts& ports);
// The same, recording that the user skipped `item`.
void skipItem(const AlertItem& item, AlertPorts& ports);

// Block: a start-up item's Run value goes into the quarantine; a file's
// processes are ended (only those whose image is the file) and the file goes
// into the quarantine, unless it is a protected system file, which is left
// alone. Then the three pending flags "0". The message to show says whether
// the item is gone.
std::string blockItem(const AlertItem& item, AlertPorts& ports);

// Where a start-up item's Run value lives, from the root marker the agent
// appended to its data: the text after the last "#", a root name, "\" and
// the key path. Only the Run keys the agent watches are accepted: the Run
// key of either root, and the machine's Run key of 32-bit programs.
struct RunValuePlace {
  platform::RootKey root;
  std::string keyPath;
};
std::optional<RunValuePlace> runValuePlace(std::string_view runPath);

}  // namespace realtime
