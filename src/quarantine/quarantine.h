// The quarantine: what the remedy and the alert window's Block remove is kept
// here, so that it can be put back. Each item is a folder named by its number
// in the quarantine folder, holding its record ("record") and the bytes of its
// files in stored form ("data").
//
// Nothing is lost on the way, also when the process is killed or the disk
// fills up: an item is written under "<id>.part", flushed, and renamed to
// "<id>" with a "removing" mark before anything of the original is removed;
// the mark goes once the original is gone. recover() at start deletes what
// was never finished being written, and for a marked item finishes removing
// the original, or, when that is not possible, puts back what was removed and
// drops the item. A restore works the same way in the other direction.
//
// Platform-free: files and the registry come through the ports.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/registry.h"
#include "quarantine/quarantine_record.h"

namespace quarantine {

struct QuarantinePorts {
  platform::FileSystem& files;
  platform::Registry& registry;
  std::string folder;        // the quarantine folder; made when missing
  std::string registryView;  // recorded with registry items ("64-bit", ...)
  std::function<int64_t()> now;  // seconds since 1970 (UTC)
  // Called after every step that changes the disk or the registry (the kill
  // test stops the process there).
  std::function<void()> step;
  // Holds the quarantine for one operation against other threads and
  // processes until the returned holder is released (recursive within a
  // thread); none when empty.
  std::function<std::shared_ptr<void>()> hold;
};

// What was found, as the finding's row shows it.
struct Finding {
  std::string name;
  std::string type;
  std::string location;
};

enum class TakeOutcome {
  Taken,         // kept in the quarantine, the original is gone
  NothingThere,  // nothing to take at that place
  NotStored,     // could not be read or stored (locked, no space): left in place
  NotRemoved,    // stored, but the original could not be removed: left in place
};

struct TakeResult {
  TakeOutcome outcome = TakeOutcome::NothingThere;
  std::string id;  // when taken
};

enum class RestoreOutcome { Restored, Refused, Unknown };

class Quarantine {
 public:
  explicit Quarantine(QuarantinePorts ports);

  TakeResult takeFile(const Finding& finding, const std::string& path);
  TakeResult takeFolder(const Finding& finding, const std::string& path);
  TakeResult takeRegistryValue(const Finding& finding, platform::RootKey root,
                               const std::string& keyPath, const std::string& valueName);
  TakeResult takeRegistryKey(const Finding& finding, platform::RootKey root,
                             const std::string& keyPath);

  // Newest first.
  std::vector<QuarantineRecord> list();
  std::optional<QuarantineRecord> find(const std::string& id);

  // Puts the item back where it was and drops it from the quarantine. Refused
  // (with the reason) when something is at that place now or the stored copy
  // cannot be read.
  RestoreOutcome restore(const std::string& id, std::string* reason);
  // Removes the item for good. False when there is no such item.
  bool remove(const std::string& id);

  // Finishes or rolls back what a killed process left half done.
  void recover();
  // Removes the items taken more than `days` days ago; the number removed.
  size_t removeOlderThan(int days);

  const std::string& folder() const { return ports_.folder; }

 private:
  struct Capture;
  TakeResult take(QuarantineRecord record, const std::function<bool(Capture&)>& capture);
  bool storeItem(const std::string& id, const QuarantineRecord& record,
                 const std::function<bool(Capture&)>& capture);
  bool removeOriginal(const QuarantineRecord& record);
  bool putBackMissing(const QuarantineRecord& record);
  void settle(const QuarantineRecord& record);
  bool writeBack(const QuarantineRecord& record, const std::string& target, bool skipExisting);
  bool writeRegistryBack(const QuarantineRecord& record, bool skipExisting);
  bool originalThere(const QuarantineRecord& record);
  bool fileMatches(const std::string& path, const StoredPiece& piece);
  void drop(const std::string& id);
  std::string newId();
  std::string itemFolder(const std::string& id) const;
  bool ensureFolder();
  void step() {
    if (ports_.step) ports_.step();
  }
  std::shared_ptr<void> hold() { return ports_.hold ? ports_.hold() : nullptr; }

  QuarantinePorts ports_;
};

// "YYYY-MM-DD HH:MM:SS" in local time.
std::string localTimeText(int64_t secondsSince1970);

}  // namespace quarantine
