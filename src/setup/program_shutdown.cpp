#include "setup/program_shutdown.h"

#include <windows.h>

#include "shell/command_table.h"
#include "shell/window_texts.h"
#include "common/text.h"
#include "platform/win32/unique_handle.h"
#include "settings/win32/agent_control.h"

namespace setup {
namespace {

// A message box captioned like the main window is not the main window.
bool isMessageBox(HWND window) { return GetDlgItem(window, 0xFFFF) != nullptr; }

HWND findMainWindow() {
  const std::wstring title = text::widen(shell::kProductCaption);
  for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, nullptr, title.c_str())) != nullptr;)
    if (!isMessageBox(window)) return window;
  return nullptr;
}

// Posts `message` to the main window and waits for its process to end.
bool askMainWindow(HWND window, UINT message, WPARAM wParam, uint32_t waitMs) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  win32::unique_handle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
  if (!PostMessageW(window, message, wParam, 0)) return !IsWindow(window);
  if (process) return WaitForSingleObject(process.get(), waitMs) == WAIT_OBJECT_0;
  // Without a handle on the process, its window going is the sign.
  for (DWORD started = GetTickCount(); IsWindow(window); Sleep(50))
    if (GetTickCount() - started >= waitMs) return false;
  return true;
}

bool endMainProgram(const ShutdownWaits& waits) {
  HWND window = findMainWindow();
  if (!window) return true;
  if (askMainWindow(window, WM_COMMAND, shell::command::kTrayExit, waits.exitCommandMs)) return true;
  window = findMainWindow();
  return !window || askMainWindow(window, WM_CLOSE, 0, waits.closeMs);
}

}  // namespace

bool endRunningPrograms(const ShutdownWaits& waits) {
  const bool mainEnded = endMainProgram(waits);
  // The main program stops its agent as it ends; an agent started on its own
  // is closed here.
  const bool agentEnded = settings::stopAgent(waits.agentMs);
  return mainEnded && agentEnded;
}

}  // namespace setup
