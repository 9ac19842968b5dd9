// Where the machine keeps the history: "history.db" in the product's folder
// under the machine's program-data folder (C:\ProgramData\Torvane).
#pragma once

#include <string>

namespace history {

// win32::productDataFolder() + "history.db"; empty when there is no folder.
std::string historyDatabasePath();

}  // namespace history
