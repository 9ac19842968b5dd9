// tvsetup.exe: what the installer and the uninstaller ask of the programs,
// written once here instead of in the installer's script.
//
//   tvsetup stop                       end a running torvane.exe and Wardsel.exe
//   tvsetup autorun on PROGRAM         start PROGRAM (torvane.exe) with Windows
//   tvsetup autorun off                do not start it with Windows
//
// Exit code 0 when done, 1 when it failed (the reason on the output), 2 for a
// wrong command line. The output is the setup program's details list: Korean,
// in the system's ANSI code page, which is what it reads.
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

void say(const std::string& line) {
  const std::wstring wide = text::widen(line + "\n");
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), size, nullptr, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

int usage() {
  std::fputs("usage: tvsetup stop | tvsetup autorun on PROGRAM | tvsetup autorun off\n", stderr);
  return 2;
}

int stopPrograms() {
  if (setup::endRunningPrograms({})) {
    say("실행 중인 torvane.exe, Wardsel.exe 없음");
    return 0;
  }
  say("torvane.exe 또는 Wardsel.exe가 종료되지 않았습니다.");
  return 1;
}

int switchAutorun(bool on, const std::string& program) {
  win32::Win32Registry registry;
  settings::RegistryStore store(registry);
  const HRESULT result = settings::switchStartWithWindows(store, on, program);
  if (FAILED(result)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    say(std::string("윈도우 실행시 자동실행 작업을 ") + (on ? "등록" : "삭제") + "하지 못했습니다 (" + code + ").");
    return 1;
  }
  store.writeString(keys::kRoot, keys::kMain, keys::value::kAutoRun, on ? keys::kOn : keys::kOff);
  say(std::string("윈도우 실행시 자동실행: ") + (on ? "사용" : "사용 안 함"));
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
