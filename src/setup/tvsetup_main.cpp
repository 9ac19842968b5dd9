// tvsetup.exe: what the installer and the uninstaller ask of the programs,
// written once here instead of in the installer's script.
//
//   tvsetup stop                       end a running torvane.exe and Wardsel.exe
//   tvsetup autorun on PROGRAM         start PROGRAM (torvane.exe) with Windows
//   tvsetup autorun off                do not start it with Windows
//
// Exit code 0 when done, 1 when it failed (the reason on the output), 2 for a
// wrong command line.
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/text.h"
#include "platform/win32/win32_registry.h"
#include "settings/key_layout.h"
#include "settings/registry_store.h"
#include "settings/win32/start_with_windows.h"
#include "setup/program_shutdown.h"

namespace {

int usage() {
  std::fputs("usage: tvsetup stop | tvsetup autorun on PROGRAM | tvsetup autorun off\n", stderr);
  return 2;
}

int stopPrograms() {
  if (setup::endRunningPrograms({})) {
    std::puts("torvane.exe and Wardsel.exe are not running.");
    return 0;
  }
  std::puts("torvane.exe or Wardsel.exe did not end.");
  return 1;
}

int switchAutorun(bool on, const std::string& program) {
  win32::Win32Registry registry;
  settings::RegistryStore store(registry);
  const HRESULT result = settings::switchStartWithWindows(store, on, program);
  if (FAILED(result)) {
    std::printf("The logon task could not be %s (0x%08lX).\n", on ? "registered" : "removed",
                static_cast<unsigned long>(result));
    return 1;
  }
  store.writeString(keys::kRoot, keys::kMain, keys::value::kAutoRun, on ? keys::kOn : keys::kOff);
  std::printf("Start with Windows: %s.\n", on ? "on" : "off");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"stop" && argc == 2) return stopPrograms();
  if (command == L"autorun" && argc == 4 && std::wstring(argv[2]) == L"on")
    return switchAutorun(true, text::narrow(argv[3]));
  if (command == L"autorun" && argc == 3 && std::wstring(argv[2]) == L"off") return switchAutorun(false, {});
  return usage();
}
