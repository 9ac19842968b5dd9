// The definition database as the main window's pages share it: the reading
// made at start-up, the process and digest tables built from it by two
// loaders, and the texts of it that the pages show (count, version, last
// update). The window owns one; a page that needs the database asks the
// window context for it. The reading itself is let go once both tables are
// built: the window holds only what it shows and scans with, and a scan reads
// the file as it is then.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scan/definition_database.h"
#include "scan/definition_tables.h"
#include "scan/item_path.h"
#include "ui/worker.h"

namespace scan {

class StartupDatabase {
 public:
  struct Texts {
    std::string count;       // the database's count text
    std::string version;     // the version text
    std::string lastUpdate;  // the last-update text
  };

  // Reads the database at `path` on a worker of its own, so that the window
  // shows without waiting for it: `prepare` runs there first (it may fetch a
  // missing file), `onRead` once the database is read. False when the worker
  // cannot be made.
  bool startReading(const std::string& path, std::function<void()> prepare,
                    std::function<void(const DefinitionDatabase&)> onRead);
  // On a worker: returns once the reading (and its preparation) has ended.
  void waitUntilRead() const;
  // Starts the two table loaders; both build their tables from the reading.
  // False when a worker cannot be made.
  bool startLoaders(const ItemPathContext& context);

  // On a worker: returns once both tables are complete.
  void waitUntilLoaded() const;
  const ProcessTable& processes() const { return processes_; }
  const DigestTable& digests() const { return digests_; }

  // The texts, on the window's thread; a change is announced to the listener.
  const Texts& texts() const { return texts_; }
  void setTexts(Texts texts);
  void setVersionTexts(std::string version, std::string lastUpdate);
  void onTextsChanged(std::function<void()> listener) { textsChanged_ = std::move(listener); }

  // Asks the loaders to end at their next definition: the program ends.
  // Nothing else stops them, so the tables are whole for the session.
  void stopLoading() { loaderFlags_.stopRequest = 1; }
  // True when every worker has ended within `ms`.
  bool waitForWorkers(uint32_t ms) const;

 private:
  // Ends a loader's work: the last of the two lets the reading go.
  void loaderEnded();

  std::shared_ptr<const DefinitionDatabase> database_;
  std::atomic<int> loadersRunning_{0};
  ProcessTable processes_;
  DigestTable digests_;
  // Each table is written only by its loader and read only after the loader
  // has ended. The loaders have flags of their own: a Stop of the scan that
  // waits for them stops the scan, not them.
  WorkFlags loaderFlags_;
  ui::Worker reader_;
  ui::Worker processLoader_;
  ui::Worker digestLoader_;

  Texts texts_;
  std::function<void()> textsChanged_;
};

}  // namespace scan
