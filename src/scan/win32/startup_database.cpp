/*
 * Reads the definition database once on a worker of its own, then has two loaders build the
 * process and digest tables from that one reading and let it go. Both loaders block on the reader
 * before they touch `database_`, so `startLoaders` may be called while the reading still runs. The
 * shared pointer lives until the second loader ends, and the last one to end resets it.
 * `waitUntilRead` waits for the reader only, and `waitUntilLoaded` for all three workers. The text
 * setters store the new texts and call the listener at once.
 */
#include "scan/win32/startup_database.h"

#include "platform/win32/win32_file_system.h"

namespace scan {

bool StartupDatabase::startReading(const std::string& path, std::function<void()> prepare,
                                   std::function<void(const DefinitionDatabase&)> onRead) {
  // `path` is copied and the callbacks are moved into the worker, so the caller's arguments may go
  // out of scope once this returns.
  return reader_.start([this, path, prepare = std::move(prepare), onRead = std::move(onRead)] {
    if (prepare) prepare();
    win32::Win32FileSystem files;
    // `onRead` is given the local pointer, so the database it reads cannot be freed under it.
    auto database = std::make_shared<const DefinitionDatabase>(DefinitionDatabase::load(files, path));
    database_ = database;
    if (onRead) onRead(*database);
  });
}

bool StartupDatabase::startLoaders(const ItemPathContext& context) {
  // The counter is set before either worker starts, so a loader that ends at once counts down from
  // 2 and does not free the reading for the other.
  loadersRunning_ = 2;
  const bool processes = processLoader_.start([this, context] {
    reader_.wait(INFINITE);
    // `database_` is null when no reading has run, and the table is then left empty.
    if (database_) processes_ = loadProcessDefinitions(*database_, context, &loaderFlags_);
    loaderEnded();
  });
  const bool digests = digestLoader_.start([this] {
    reader_.wait(INFINITE);
    if (database_) digests_ = loadDigestDefinitions(*database_, &loaderFlags_);
    loaderEnded();
  });
  return processes && digests;
}

// The tables keep their own texts; the reading (the file's text and its
// index, several times the tables' size) is no longer needed once both are
// built.
void StartupDatabase::loaderEnded() {
  // `fetch_sub` returns the count before the subtraction, so 1 means this was the last loader.
  // `acq_rel` orders the other loader's reads of the database before the reset.
  if (loadersRunning_.fetch_sub(1, std::memory_order_acq_rel) == 1) database_.reset();
}

void StartupDatabase::waitUntilRead() const { reader_.wait(INFINITE); }

void StartupDatabase::waitUntilLoaded() const {
  reader_.wait(INFINITE);
  processLoader_.wait(INFINITE);
  digestLoader_.wait(INFINITE);
}

bool StartupDatabase::waitForWorkers(uint32_t ms) const {
  // The waits short-circuit: after one timeout the rest are not waited on. Each wait gets the full
  // `ms`, so the call can take up to three times `ms`.
  return reader_.wait(ms) && processLoader_.wait(ms) && digestLoader_.wait(ms);
}

void StartupDatabase::setTexts(Texts texts) {
  texts_ = std::move(texts);
  if (textsChanged_) textsChanged_();
}

void StartupDatabase::setVersionTexts(std::string version, std::string lastUpdate) {
  texts_.version = std::move(version);
  texts_.lastUpdate = std::move(lastUpdate);
  if (textsChanged_) textsChanged_();
}

}  // namespace scan
