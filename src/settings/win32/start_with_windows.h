// Start with Windows, as the options box and the installer switch it: the
// logon task (logon_task.h). Older versions started the program from the Run
// value "Torvane_KOR" of HKEY_CURRENT_USER, which Windows does not do for a
// program that asks for administrator rights; that value is removed whenever
// the switch is used, and one found at start-up becomes the task.
#pragma once

#include <windows.h>

#include <string>

#include "settings/registry_store.h"

namespace settings {

// Registers (on) or deletes (off) the logon task for `programPath` and
// removes the old Run value. The task's own result (S_OK on success).
HRESULT switchStartWithWindows(RegistryStore& store, bool on, const std::string& programPath);

// An old Run value is replaced by the logon task. True when one was found.
bool replaceOldRunEntry(RegistryStore& store, const std::string& programPath);

// The full path of the running program.
std::string runningProgramPath();

}  // namespace settings
