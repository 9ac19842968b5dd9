#include "settings/win32/agent_control.h"

#include <windows.h>
#include <shellapi.h>

#include "common/text.h"

namespace settings {

void startAgent(const std::string& programFolder) {
  const std::wstring file = text::widen(programFolder + kAgentProgram);
  ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOW);
}

bool stopAgent(uint32_t waitMs) {
  const std::wstring title = text::widen(kAgentWindowTitle);
  const DWORD started = GetTickCount();
  HWND agent;
  while ((agent = FindWindowW(nullptr, title.c_str())) != nullptr) {
    if (GetTickCount() - started >= waitMs) return false;
    PostMessageW(agent, WM_CLOSE, 0, 0);
    Sleep(20);
  }
  return true;
}

}  // namespace settings
