// Where the machine keeps the history: "history.db" in the product's folder
// under the machine's program-data folder (C:\ProgramData\Torvane).
#pragma once

#include <string>

namespace history {

// The product's program-data folder, created when missing; ends in a
// backslash. Empty when the system does not name a program-data folder or the
// folder cannot be created.
std::string productDataFolder();

// productDataFolder() + "history.db"; empty when there is no folder.
std::string historyDatabasePath();

}  // namespace history
