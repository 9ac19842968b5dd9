/*
 * Builds the history database's path from the product's data folder; empty when there is no
 * folder.
 */
#include "history/win32/history_location.h"

#include "platform/win32/system_folders.h"

namespace history {

std::string historyDatabasePath() {
  const std::string folder = win32::productDataFolder();
  return folder.empty() ? std::string() : folder + "history.db";
}

}  // namespace history
