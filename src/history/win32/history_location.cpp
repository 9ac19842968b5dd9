#include "history/win32/history_location.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "common/text.h"

namespace history {

std::string productDataFolder() {
  PWSTR programData = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_DEFAULT, nullptr, &programData))) {
    CoTaskMemFree(programData);
    return {};
  }
  std::wstring folder = programData;
  CoTaskMemFree(programData);
  if (folder.empty()) return {};
  if (folder.back() != L'\\') folder += L'\\';
  folder += L"Torvane";
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return {};
  }
  return text::narrow(folder) + "\\";
}

std::string historyDatabasePath() {
  const std::string folder = productDataFolder();
  return folder.empty() ? std::string() : folder + "history.db";
}

}  // namespace history
