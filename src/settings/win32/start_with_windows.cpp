/*
 * Moves start with Windows from the old Run value to the logon task. Both entry points remove the
 * Run value first, then register or delete the task.
 */
#include "settings/win32/start_with_windows.h"

#include "common/text.h"
#include "settings/key_layout.h"
#include "settings/win32/logon_task.h"

namespace settings {
namespace {

bool removeOldRunValue(RegistryStore& store) {
  if (!store.valueExists(platform::RootKey::CurrentUser, keys::kRun, keys::kRunEntryName)) return false;
  store.deleteValue(platform::RootKey::CurrentUser, keys::kRun, keys::kRunEntryName);
  return true;
}

}  // namespace

HRESULT switchStartWithWindows(RegistryStore& store, bool on, const std::string& programPath) {
  // The removal runs whatever `on` is; its result is not needed here.
  removeOldRunValue(store);
  return on ? registerLogonTask(programPath) : deleteLogonTask();
}

bool replaceOldRunEntry(RegistryStore& store, const std::string& programPath) {
  if (!removeOldRunValue(store)) return false;
  // An existing task is kept as it is. The registration's HRESULT is ignored, so true only means
  // that a Run value was found.
  if (!logonTaskExists()) registerLogonTask(programPath);
  return true;
}

std::string runningProgramPath() {
  wchar_t path[MAX_PATH] = L"";
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return text::narrow(std::wstring_view(path, length));
}

}  // namespace settings
