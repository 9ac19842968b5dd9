#include "settings/win32/agent_control.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "common/text.h"

namespace settings {
namespace {

// The agent process this program started last, while it may still run. An
// agent that is still starting has no window yet; the stop waits for it.
// Start and stop run on the window's thread only.
HANDLE g_startedAgent = nullptr;

void forgetStartedAgent() {
  if (g_startedAgent) CloseHandle(g_startedAgent);
  g_startedAgent = nullptr;
}

bool stillRunning(HANDLE process) { return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

}  // namespace

void startAgent(const std::string& programFolder) {
  const std::wstring file = text::widen(programFolder + kAgentProgram);
  SHELLEXECUTEINFOW execute{sizeof execute};
  execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  execute.lpVerb = L"open";
  execute.lpFile = file.c_str();
  execute.nShow = SW_SHOW;
  if (!ShellExecuteExW(&execute)) return;
  forgetStartedAgent();
  g_startedAgent = execute.hProcess;
}

bool stopAgent(uint32_t waitMs) {
  const std::wstring title = text::widen(kAgentWindowTitle);
  const DWORD started = GetTickCount();
  auto left = [&] { return static_cast<DWORD>(std::max<int64_t>(0, int64_t{waitMs} - (GetTickCount() - started))); };
  std::vector<HANDLE> processes;
  std::vector<DWORD> askedProcesses;
  const DWORD startedId = g_startedAgent ? GetProcessId(g_startedAgent) : 0;
  // The agent this program started is still coming up when it runs and no
  // window of it has been asked yet: it either ends at once (another copy
  // runs) or shows its window soon.
  auto startedAgentComing = [&] {
    return stillRunning(g_startedAgent) &&
           std::find(askedProcesses.begin(), askedProcesses.end(), startedId) == askedProcesses.end();
  };
  HWND asked = nullptr;
  bool closed = true;
  for (;;) {
    HWND agent = FindWindowW(nullptr, title.c_str());
    if (!agent && !startedAgentComing()) break;
    if (left() == 0) {
      closed = false;
      break;
    }
    // Each window is asked once; it may take a moment to end.
    if (agent && agent != asked) {
      DWORD processId = 0;
      GetWindowThreadProcessId(agent, &processId);
      if (HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId)) processes.push_back(process);
      askedProcesses.push_back(processId);
      PostMessageW(agent, WM_CLOSE, 0, 0);
      asked = agent;
    }
    Sleep(20);
  }
  for (HANDLE process : processes) {
    if (closed && WaitForSingleObject(process, left()) != WAIT_OBJECT_0) closed = false;
    CloseHandle(process);
  }
  if (!stillRunning(g_startedAgent)) forgetStartedAgent();
  return closed;
}

}  // namespace settings
