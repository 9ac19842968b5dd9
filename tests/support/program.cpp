/*
 * Starts a program under test as its own process and holds its PROCESS_INFORMATION until the
 * Program is destroyed. The destructor kills a process that still runs, waits for it and closes
 * both handles, so a failed test leaves no process behind. waitFor and windowOf let tests poll for
 * conditions and for the program's windows.
 */
#include "support/program.h"

#include "common/text.h"

namespace testing_support {

bool waitFor(const std::function<bool()>& condition, DWORD ms) {
  const DWORD started = GetTickCount();
  while (!condition()) {
    // DWORD subtraction wraps, so the elapsed time stays right when GetTickCount wraps around
    // between the two reads.
    if (GetTickCount() - started >= ms) return false;
    Sleep(20);
  }
  return true;
}

Program::~Program() {
  if (running()) {
    TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, 5000);  // its files can be deleted afterwards
  }
  if (info_.hProcess) CloseHandle(info_.hProcess);
  if (info_.hThread) CloseHandle(info_.hThread);
}

bool Program::start(const std::string& exe, const std::string& arguments) {
  const std::wstring path = text::widen(exe);
  // The path is quoted so spaces in it do not split the first argument: exe `C:\a b\p.exe` with
  // arguments `-x` gives `"C:\a b\p.exe" -x`. CreateProcessW may write to this buffer, so it is
  // not const.
  std::wstring line = L"\"" + path + L"\"" + (arguments.empty() ? L"" : L" " + text::widen(arguments));
  STARTUPINFOW startup{sizeof startup};
  return CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info_) != FALSE;
}

bool Program::running() const {
  return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

int Program::waitForExit(DWORD ms) const {
  // A timeout and a failed wait (as on a Program never started) both give -1.
  if (WaitForSingleObject(info_.hProcess, ms) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return static_cast<int>(code);
}

bool Program::waitForInputIdle(DWORD ms) const { return WaitForInputIdle(info_.hProcess, ms) == 0; }

HWND windowOf(DWORD processId, const wchar_t* title) {
  // Only the first window with this title is checked; one owned by another process gives nullptr.
  HWND found = FindWindowW(nullptr, title);
  DWORD owner = 0;
  if (found) GetWindowThreadProcessId(found, &owner);
  return owner == processId ? found : nullptr;
}

}  // namespace testing_support
