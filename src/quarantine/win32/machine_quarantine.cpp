/*
 * Wires the platform-free quarantine to this machine. It supplies the Win32 file system and
 * registry, a folder under the program-data folder, the clock, and a machine-wide named mutex as
 * the hold. In tests only, it also adds a step hook that ends the process. It provides the
 * system-protection check and path canonicalising used by the protected-items rule, and reads the
 * retention period from the settings. startUp runs recover before removeOlderThan.
 */
#include "quarantine/win32/machine_quarantine.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <charconv>
#include <cstdlib>
#include <ctime>

#include "common/text.h"
#include "platform/win32/system_folders.h"
#include "settings/key_layout.h"

namespace win32 {
namespace {

constexpr int kDefaultQuarantineDays = 90;
constexpr const char* kQuarantineDaysValue = "QuarantineDays";

std::string testStepsVariable() {
  const char* value = std::getenv("TORVANE_TEST_STOP_AFTER_STEPS");
  return value ? value : "";
}

// For the kill test: the process ends at once, as when killed, after the
// given number of quarantine steps. Unset in every real run.
std::function<void()> killAfterSteps() {
  const std::string text = testStepsVariable();
  int limit = 0;
  // Anything other than a positive whole number, including an unset variable, gives an empty step
  // function, which Quarantine::step then skips.
  if (text.empty() || std::from_chars(text.data(), text.data() + text.size(), limit).ec != std::errc() ||
      limit <= 0)
    return {};
  return [limit, count = 0]() mutable {
    // Counts every step; at the given count the process ends at once with exit code 99, without
    // unwinding, as a kill would.
    if (++count >= limit) TerminateProcess(GetCurrentProcess(), 99);
  };
}

}  // namespace

namespace {

std::string knownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = text::narrow(path);
  // The path is freed whether or not the call succeeded.
  CoTaskMemFree(path);
  return folder;
}

// One named mutex for every program that uses the quarantine: a start-up's
// recovery never meets another program's half-done work.
std::shared_ptr<void> holdQuarantine() {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Global\\TorvaneQuarantine");
  // No hold can be given here; the caller gets null, the same as when there is no hold function.
  if (!mutex) return nullptr;
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);  // abandoned by a killed holder: ours now
  // An abandoned wait still grants ownership, so a holder killed mid-operation does not block
  // later ones, and recover then deals with what it left.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return nullptr;
  }
  // Releasing the last copy of this pointer releases and closes the mutex, which ends the hold.
  return std::shared_ptr<void>(mutex, [](HANDLE m) {
    ReleaseMutex(m);
    CloseHandle(m);
  });
}

}  // namespace

std::vector<std::string> foldersNeverCleaned() {
  return {knownFolder(FOLDERID_ProgramFiles), knownFolder(FOLDERID_ProgramFilesX86), quarantineFolder()};
}

std::string quarantineFolder() {
  const std::string product = productDataFolder();
  // An empty data folder gives an empty quarantine folder rather than a relative "Quarantine".
  return product.empty() ? std::string() : product + "Quarantine";
}

bool systemProtectsFile(const std::string& path) {
  using IsProtected = BOOL(WINAPI*)(HANDLE, LPCWSTR);
  static const IsProtected isProtected = [] {
    HMODULE sfc = LoadLibraryW(L"sfc_os.dll");
    return sfc ? reinterpret_cast<IsProtected>(reinterpret_cast<void*>(GetProcAddress(sfc, "SfcIsFileProtected")))
               : nullptr;
  }();
  return isProtected && isProtected(nullptr, text::widen(path).c_str());
}

std::string canonicalPath(const std::string& path) {
  const std::wstring wide = text::widen(path);
  // The first call returns the size needed, terminator included; zero means the path cannot be
  // expanded, and the input is returned unchanged.
  std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
  if (full.empty()) return path;
  const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  // A result as large as the buffer means the needed size changed between the two calls; the input
  // is then returned unchanged.
  if (n == 0 || n >= full.size()) return path;
  full.resize(n);
  // When the long-name call fails, for example for a path that does not exist, the full path is
  // returned with its names as they are.
  std::wstring longer(GetLongPathNameW(full.c_str(), nullptr, 0), L'\0');
  if (!longer.empty()) {
    const DWORD m = GetLongPathNameW(full.c_str(), longer.data(), static_cast<DWORD>(longer.size()));
    if (m > 0 && m < longer.size()) {
      longer.resize(m);
      return text::narrow(longer);
    }
  }
  return text::narrow(full);
}

quarantine::ProtectedItems machineProtectedItems() {
  return quarantine::ProtectedItems({windowsFolder(), programFolder(), quarantineFolder()},
                                    systemProtectsFile, canonicalPath);
}

int quarantineDays(settings::RegistryStore& store) {
  const std::string text = store.readString(keys::kRoot, keys::kMain, kQuarantineDaysValue, keys::kDefault);
  int days = 0;
  // For example, "30" gives 30, while "", "0", "-5" or "abc" all give 90.
  if (std::from_chars(text.data(), text.data() + text.size(), days).ec != std::errc() || days <= 0)
    return kDefaultQuarantineDays;
  return days;
}

MachineQuarantine::MachineQuarantine()
    : quarantine_(std::make_unique<quarantine::Quarantine>(quarantine::QuarantinePorts{
          files_, registry_, quarantineFolder(), "64-bit",
          [] { return static_cast<int64_t>(std::time(nullptr)); }, killAfterSteps(), holdQuarantine})) {}

void MachineQuarantine::startUp(settings::RegistryStore& store) {
  quarantine_->recover();
  quarantine_->removeOlderThan(quarantineDays(store));
}

}  // namespace win32
