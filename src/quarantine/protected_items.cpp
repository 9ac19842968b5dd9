/*
 * Decides which files, folders and registry keys must never be removed. Each path check first
 * applies the caller's canonical function and trims trailing backslashes, then compares texts with
 * letter case ignored, mostly through isAtOrBelow. A file is protected inside the program or
 * quarantine folder, when a listed system name sits in the Windows folder itself or in one of its
 * system trees, or when the system callback says so. A folder is protected inside those places,
 * inside a system tree, or when it holds one of the three places. Keys are judged by their depth
 * and top names alone.
 */
#include "quarantine/protected_items.h"

#include <algorithm>
#include <array>

#include "common/text.h"
#include "common/windows_path.h"

namespace quarantine {
namespace {

// Below the Windows folder: where the system keeps its programs, libraries
// and drivers.
constexpr std::array<std::string_view, 6> kSystemTrees = {"System32", "SysWOW64", "WinSxS",
                                                          "Boot", "System", "SysNative"};

// The system's own programs and libraries whose loss keeps Windows from
// starting or from running any program.
constexpr std::array<std::string_view, 84> kSystemFileNames = {
    "ntoskrnl.exe", "hal.dll", "ntdll.dll", "kernel32.dll", "kernelbase.dll", "user32.dll",
    "gdi32.dll", "gdi32full.dll", "advapi32.dll", "sechost.dll", "rpcrt4.dll", "msvcrt.dll",
    "ucrtbase.dll", "combase.dll", "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll",
    "shcore.dll", "comctl32.dll", "comdlg32.dll", "ws2_32.dll", "wininet.dll", "winhttp.dll",
    "crypt32.dll", "bcrypt.dll", "bcryptprimitives.dll", "ncrypt.dll", "cryptbase.dll",
    "secur32.dll", "sspicli.dll", "lsasrv.dll", "samsrv.dll", "netapi32.dll", "userenv.dll",
    "version.dll", "imm32.dll", "msctf.dll", "uxtheme.dll", "dwmapi.dll", "setupapi.dll",
    "cfgmgr32.dll", "win32u.dll", "win32k.sys", "win32kbase.sys", "ntfs.sys", "disk.sys",
    "classpnp.sys", "volmgr.sys", "partmgr.sys", "ci.dll", "winload.exe", "winload.efi",
    "winresume.exe", "bootmgr", "bootmgfw.efi", "smss.exe", "csrss.exe", "wininit.exe",
    "winlogon.exe", "services.exe", "lsass.exe", "svchost.exe", "explorer.exe", "userinit.exe",
    "dwm.exe", "conhost.exe", "cmd.exe", "rundll32.exe", "regsvr32.exe", "taskhostw.exe",
    "sfc_os.dll", "notepad.exe", "regedit.exe", "taskmgr.exe", "msiexec.exe", "mmc.exe",
    "wuauclt.exe", "spoolsv.exe", "ctfmon.exe", "sihost.exe", "fontdrvhost.exe", "logonui.exe",
    "winver.exe"};

// Stops at three characters, so a drive root such as "C:\" keeps its backslash while "C:\Q\\"
// becomes "C:\Q".
std::string withoutTrailingBackslash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace

// Both sides are trimmed in the same way as withoutTrailingBackslash, so "C:\Q\" and "C:\Q"
// compare equal.
bool isAtOrBelow(std::string_view path, std::string_view folder) {
  while (folder.size() > 3 && folder.back() == '\\') folder.remove_suffix(1);
  while (path.size() > 3 && path.back() == '\\') path.remove_suffix(1);
  if (folder.empty() || path.size() < folder.size()) return false;
  if (!winpath::equalIgnoringCase(path.substr(0, folder.size()), folder)) return false;
  // The prefix must end at a separator: folder "C:\Win" against path "C:\Windows" matches the
  // text, but path[6] is 'd', so the result is false. A root folder "C:\" already ends in a
  // backslash, so "C:\x" lies below it.
  return path.size() == folder.size() || folder.back() == '\\' || path[folder.size()] == '\\';
}

bool isSystemFileName(std::string_view name) {
  // The list holds lowercase names only, so the name is lowered before the linear search.
  const std::string lower = text::toLowerAscii(name);
  return std::find(kSystemFileNames.begin(), kSystemFileNames.end(), lower) != kSystemFileNames.end();
}

ProtectedItems::ProtectedItems(SystemPlaces places,
                               std::function<bool(const std::string&)> systemProtects,
                               std::function<std::string(const std::string&)> canonical)
    : places_(std::move(places)),
      systemProtects_(std::move(systemProtects)),
      canonical_(std::move(canonical)) {
  // Trimmed once here, so inKeptFolder, holdsSystemPlace and the Windows folder comparison never
  // see a trailing separator on these places.
  places_.windowsFolder = withoutTrailingBackslash(places_.windowsFolder);
  places_.programFolder = withoutTrailingBackslash(places_.programFolder);
  places_.quarantineFolder = withoutTrailingBackslash(places_.quarantineFolder);
}

std::string ProtectedItems::canonical(const std::string& path) const {
  // Without a canonical function the raw path is used, trimmed all the same.
  return withoutTrailingBackslash(canonical_ ? canonical_(path) : path);
}

bool ProtectedItems::inSystemTree(const std::string& path) const {
  // An unknown Windows folder turns off every system tree check.
  if (places_.windowsFolder.empty()) return false;
  return std::any_of(kSystemTrees.begin(), kSystemTrees.end(), [&](std::string_view tree) {
    // For example "C:\Windows" joined with "System32" gives "C:\Windows\System32".
    return isAtOrBelow(path, winpath::join(places_.windowsFolder, tree));
  });
}

bool ProtectedItems::inKeptFolder(const std::string& path) const {
  return (!places_.programFolder.empty() && isAtOrBelow(path, places_.programFolder)) ||
         (!places_.quarantineFolder.empty() && isAtOrBelow(path, places_.quarantineFolder));
}

// True when the folder is one of the three places or lies above one, such as "C:\Program Files"
// above the program folder, so removing it would take the place with it.
bool ProtectedItems::holdsSystemPlace(const std::string& folder) const {
  for (const std::string* place :
       {&places_.windowsFolder, &places_.programFolder, &places_.quarantineFolder})
    if (!place->empty() && isAtOrBelow(*place, folder)) return true;
  // Any path of three characters or fewer, such as "C:\", also counts.
  return folder.size() <= 3;  // a drive's root
}

bool ProtectedItems::isProtectedFile(const std::string& rawPath) const {
  const std::string path = canonical(rawPath);
  if (inKeptFolder(path)) return true;
  // True only for files directly in the Windows folder, not in its subfolders.
  const bool inWindowsItself =
      !places_.windowsFolder.empty() &&
      winpath::equalIgnoringCase(path.substr(0, path.rfind('\\')), places_.windowsFolder);
  // "C:\Windows\notepad.exe" is protected here, while "C:\Windows\Temp\cmd.exe" is not, because
  // Temp is not a system tree, and that path goes on to the system callback.
  if ((inSystemTree(path) || inWindowsItself) && isSystemFileName(text::afterLastBackslash(path)))
    return true;
  // Without a callback nothing further is protected.
  return systemProtects_ && systemProtects_(path);
}

bool ProtectedItems::isProtectedFolder(const std::string& rawPath) const {
  const std::string path = canonical(rawPath);
  return inKeptFolder(path) || inSystemTree(path) || holdsSystemPlace(path);
}

bool ProtectedItems::isProtectedKey(platform::RootKey root, std::string_view rawKeyPath) const {
  std::string keyPath(rawKeyPath);
  while (!keyPath.empty() && keyPath.back() == '\\') keyPath.pop_back();
  while (!keyPath.empty() && keyPath.front() == '\\') keyPath.erase(0, 1);
  const std::vector<std::string> parts = text::split(keyPath, '\\');
  // Any root's top keys count, so HKCU "Software" is protected while "Software\Vendor" is not.
  if (keyPath.empty() || parts.size() == 1) return true;  // a hive root or one of its top keys
  if (root != platform::RootKey::LocalMachine) return false;
  const std::string top = text::toUpperAscii(parts[0]);
  if (top != "SYSTEM" && top != "SOFTWARE") return false;
  // HKLM "SOFTWARE\Vendor" is protected; "SOFTWARE\WOW6432Node\Vendor" is protected too;
  // "SOFTWARE\Vendor\App" and any deeper SYSTEM key are not.
  if (parts.size() == 2) return true;
  // The 32-bit programs' view of SOFTWARE is one level further down.
  return parts.size() == 3 && top == "SOFTWARE" && text::toUpperAscii(parts[1]) == "WOW6432NODE";
}

}  // namespace quarantine
