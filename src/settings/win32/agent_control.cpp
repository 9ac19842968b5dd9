#include "settings/win32/agent_control.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "common/text.h"

namespace settings {

void startAgent(const std::string& programFolder) {
  const std::wstring file = text::widen(programFolder + kAgentProgram);
  ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOW);
}

bool stopAgent(uint32_t waitMs) {
  const std::wstring title = text::widen(kAgentWindowTitle);
  const DWORD started = GetTickCount();
  auto left = [&] { return static_cast<DWORD>(std::max<int64_t>(0, int64_t{waitMs} - (GetTickCount() - started))); };
  std::vector<HANDLE> processes;
  HWND asked = nullptr;
  HWND agent;
  bool closed = true;
  while ((agent = FindWindowW(nullptr, title.c_str())) != nullptr) {
    if (left() == 0) {
      closed = false;
      break;
    }
    // Each window is asked once; it may take a moment to end.
    if (agent != asked) {
      DWORD processId = 0;
      GetWindowThreadProcessId(agent, &processId);
      if (HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId)) processes.push_back(process);
      PostMessageW(agent, WM_CLOSE, 0, 0);
    }
    asked = agent;
    Sleep(20);
  }
  for (HANDLE process : processes) {
    if (closed && WaitForSingleObject(process, left()) != WAIT_OBJECT_0) closed = false;
    CloseHandle(process);
  }
  return closed;
}

}  // namespace settings
