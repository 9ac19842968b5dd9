/*
 * Asks Windows for the user name and for folders, and turns each wide-character answer into UTF-8.
 * Every function answers the empty string when its system call fails, so callers test for
 * emptiness instead of error codes. The folder answers other than specialFolder end in a
 * backslash.
 */
#include "platform/win32/system_folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "common/text.h"

namespace win32 {
namespace {

std::string withBackslash(std::string s) {
  if (!s.empty() && s.back() != '\\') s += '\\';
  return s;
}

}  // namespace

std::string userName() {
  wchar_t buffer[257];
  DWORD size = 257;
  if (!GetUserNameW(buffer, &size)) return {};
  return text::narrow(buffer);
}

std::string windowsFolder() {
  wchar_t buffer[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
  // An n at or above MAX_PATH means the buffer was too small and n is the size needed, so the path
  // is refused rather than cut short.
  if (n == 0 || n >= MAX_PATH) return {};
  return withBackslash(text::narrow(std::wstring_view(buffer, n)));
}

std::string systemFolder() {
  wchar_t buffer[MAX_PATH];
  const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return withBackslash(text::narrow(std::wstring_view(buffer, n)));
}

std::string specialFolder(int csidl) {
  wchar_t buffer[MAX_PATH];
  if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) return {};
  return text::narrow(buffer);
}

std::string programFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the path was cut short, so the buffer doubles and
    // the call repeats until the whole path fits.
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  const std::string path = text::narrow(buffer);
  // Without any backslash, rfind gives npos and npos + 1 wraps to 0, so the answer is empty.
  return path.substr(0, path.rfind('\\') + 1);
}

bool pathExists(const std::string& path) {
  return GetFileAttributesW(text::widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string productDataFolder() {
  PWSTR programData = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_DEFAULT, nullptr, &programData)))
    folder = programData;
  CoTaskMemFree(programData);
  if (folder.empty()) return {};
  if (folder.back() != L'\\') folder += L'\\';
  folder += L"Torvane";
  // ERROR_ALREADY_EXISTS counts as success, so a folder made earlier is simply reused.
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return {};
  return text::narrow(folder) + "\\";
}

}  // namespace win32
