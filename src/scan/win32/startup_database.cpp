#include "scan/win32/startup_database.h"

#include "common/text.h"
#include "platform/win32/win32_file_system.h"

namespace scan {

uint64_t fileStamp(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(text::widen(path).c_str(), GetFileExInfoStandard, &data)) return 0;
  const uint64_t time = (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
  const uint64_t size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  return time * 1000003u ^ size;
}

bool StartupDatabase::startReading(const std::string& path,
                                   std::function<void(const DefinitionDatabase&)> onRead) {
  return reader_.start([this, path, onRead = std::move(onRead)] {
    const uint64_t stamp = fileStamp(path);
    win32::Win32FileSystem files;
    auto database = std::make_shared<const DefinitionDatabase>(DefinitionDatabase::load(files, path));
    database_ = database;
    stamp_ = stamp;
    if (onRead) onRead(*database);
  });
}

bool StartupDatabase::startLoaders(const ItemPathContext& context) {
  const bool processes = processLoader_.start([this, context] {
    reader_.wait(INFINITE);
    if (database_) processes_ = loadProcessDefinitions(*database_, context, &loaderFlags_);
  });
  const bool digests = digestLoader_.start([this] {
    reader_.wait(INFINITE);
    if (database_) digests_ = loadDigestDefinitions(*database_, &loaderFlags_);
  });
  return processes && digests;
}

void StartupDatabase::waitUntilLoaded() const {
  reader_.wait(INFINITE);
  processLoader_.wait(INFINITE);
  digestLoader_.wait(INFINITE);
}

bool StartupDatabase::waitForWorkers(uint32_t ms) const {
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
