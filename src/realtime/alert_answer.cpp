/*
 * Builds an AlertItem from the agent's pending state and carries out the three answers on it
 * through AlertPorts. readAlertItem reads the channel once. trustItem, skipItem and blockItem then
 * write the registry flags back, and each adds one history event when the item has a kind. Block
 * reaches the quarantine through blockFile or blockStartup, and a start-up value's root and key
 * come from runValuePlace.
 */
#include "realtime/alert_answer.h"

#include "common/text.h"
#include "scan/remedy.h"
#include "settings/key_layout.h"

namespace realtime {
namespace {

namespace ch = agent::channel;

// A drive path ("C:\…") or a network path ("\\server\…"): what the agent
// reports. Anything else names no file Block could mean.
bool isFullPath(std::string_view path) {
  // Example: "C:\a.exe" has ':' at 1 and '\' at 2. The size test keeps both checks from reading
  // past a string such as "C:".
  const bool drive = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
  const bool network = path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
  return drive || network;
}

void trustReset(AlertPorts& ports) {
  agent::AgentChannel channel(ports.store);
  ports.post(channel.agentWindow(), agent::kWmAgentTrustReset);
}

// The alert shows the definition's name as its object.
quarantine::Finding findingOf(const AlertItem& item) { return {item.object, "실시간 감시", item.name}; }

// Processes whose image is the file are ended first, waiting up to kBlockProcessWaitMs each,
// before the quarantine takes the path. The result is true when scan::takenOrAbsent accepts the
// outcome.
bool blockFile(const AlertItem& item, AlertPorts& ports) {
  const std::string& path = item.name;
  if (!isFullPath(path)) return false;
  scan::terminateProcessesOfFile(ports.processes, path, kBlockProcessWaitMs);
  return scan::takenOrAbsent(ports.quarantine.takeFile(findingOf(item), path).outcome);
}

bool blockStartup(const AlertItem& item, AlertPorts& ports) {
  // Data without a recognised root marker or watched Run key gives no place, and the item counts
  // as not removed.
  const std::optional<RunValuePlace> place = runValuePlace(item.runPath);
  if (!place) return false;
  return scan::takenOrAbsent(
      ports.quarantine.takeRegistryValue(findingOf(item), place->root, place->keyPath, item.name).outcome);
}

// The answer as the history keeps it: the item's detection name and its file
// or start-up value.
void recordAnswer(const AlertItem& item, AlertPorts& ports, std::string outcome) {
  if (item.kind == AlertItem::Kind::None) return;
  history::recordTo(ports.history, history::makeEvent(history::kAlertAnswer, item.object, item.name,
                                                      std::move(outcome)));
}

}  // namespace

AlertItem readAlertItem(agent::AgentChannel& channel) {
  AlertItem item;
  // Both flags are read before either is tested. The start-up flag is tested first, so when both
  // are on, the item is the start-up one.
  const std::string reg = channel.read(ch::kReg);
  const std::string file = channel.read(ch::kFile);
  if (reg == keys::kOn) {
    item.kind = AlertItem::Kind::Startup;
    item.time = channel.read(ch::kRegTime);
    item.object = channel.read(ch::kRegObject);
    item.name = channel.read(ch::kRegName);
    item.runPath = channel.read(ch::kRegPath);
  } else if (file == keys::kOn) {
    item.kind = AlertItem::Kind::File;
    item.time = channel.read(ch::kFileTime);
    item.object = channel.read(ch::kFileObject);
    item.name = channel.read(ch::kFileName);
    item.fileSize = channel.read(ch::kFileSize);
  }
  return item;
}

std::string timeLabel(const AlertItem& item) { return "Time : " + item.time; }
std::string objectLabel(const AlertItem& item) { return "Object : " + item.object; }
std::string nameLabel(const AlertItem& item) { return "Name : " + item.name; }

std::string trustItem(const AlertItem& item, AlertPorts& ports) {
  agent::AgentChannel channel(ports.store);
  agent::TrustedZone zone(ports.store);
  // Only the flags of the item's own kind are turned off. A file's trust entry keeps its size, and
  // the agent is posted the trust reset.
  if (item.kind == AlertItem::Kind::Startup) {
    zone.trustStartup(item.name);
    ports.store.writeString(keys::kRoot, keys::kConfidence, ch::kReg, keys::kOff);
  } else if (item.kind == AlertItem::Kind::File) {
    zone.trustFile(item.name, item.fileSize);
    ports.store.writeString(keys::kRoot, keys::kConfidence, ch::kFile, keys::kOff);
    ports.store.writeString(keys::kRoot, keys::kConfidence, ch::kFileCheck, keys::kOff);
    trustReset(ports);
  }
  recordAnswer(item, ports, "trusted");
  return texts::kTrusted;
}

void skipItem(AlertPorts& ports) { agent::AgentChannel(ports.store).clearPendingFlags(); }

void skipItem(const AlertItem& item, AlertPorts& ports) {
  skipItem(ports);
  recordAnswer(item, ports, "skipped");
}

std::string blockItem(const AlertItem& item, AlertPorts& ports) {
  bool gone = true;
  const char* failure = nullptr;
  // The protected check runs only on a full path. A file named otherwise falls through to
  // blockFile, which refuses it and gives the file message.
  if (item.kind == AlertItem::Kind::Startup) {
    gone = blockStartup(item, ports);
    failure = texts::kStartupNotDeleted;
  } else if (item.kind == AlertItem::Kind::File && isFullPath(item.name) &&
             ports.protectedItems.isProtectedFile(item.name)) {
    gone = false;
    failure = texts::kProtectedNotBlocked;
  } else if (item.kind == AlertItem::Kind::File) {
    gone = blockFile(item, ports);
    failure = texts::kFileNotDeleted;
  }
  // The pending flags are cleared whatever the result, before the history event is written.
  skipItem(ports);
  recordAnswer(item, ports, gone ? "blocked" : "not blocked");
  return gone ? texts::kBlocked : failure;
}

std::optional<RunValuePlace> runValuePlace(std::string_view runPath) {
  // The last "#" is taken, so one inside the value data does not split it. Example:
  // "x.exe#HKEY_CURRENT_USER\" followed by keys::kRun gives CurrentUser and keys::kRun, while
  // "HKEY_USERS" as the root gives nothing.
  const size_t marker = runPath.rfind('#');
  if (marker == std::string_view::npos) return std::nullopt;
  const std::string_view place = runPath.substr(marker + 1);
  const size_t slash = place.find('\\');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view rootName = place.substr(0, slash);
  const std::string_view keyPath = place.substr(slash + 1);
  std::optional<platform::RootKey> root;
  if (rootName == "HKEY_LOCAL_MACHINE") root = platform::RootKey::LocalMachine;
  if (rootName == "HKEY_CURRENT_USER") root = platform::RootKey::CurrentUser;
  if (!root) return std::nullopt;
  // The key path is matched regardless of ASCII case but returned as the constant. The 32-bit Run
  // key is accepted under the machine root only.
  if (text::equalsIgnoreCaseAscii(keyPath, keys::kRun)) return RunValuePlace{*root, keys::kRun};
  if (*root == platform::RootKey::LocalMachine && text::equalsIgnoreCaseAscii(keyPath, agent::kStartupKeyPath32))
    return RunValuePlace{*root, agent::kStartupKeyPath32};
  return std::nullopt;
}

}  // namespace realtime
