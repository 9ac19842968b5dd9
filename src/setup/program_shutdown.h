// Ends a running torvane.exe and Wardsel.exe before the installer replaces
// or removes their files, the way a user would: the main window gets its tray
// command "끝내기" (exit), then WM_CLOSE if it is still there; every agent
// window is closed as the main program closes it. Every wait is bounded.
#pragma once

#include <cstdint>

namespace setup {

struct ShutdownWaits {
  uint32_t exitCommandMs = 10000;  // after the tray's exit command
  uint32_t closeMs = 5000;         // after WM_CLOSE
  uint32_t agentMs = 5000;         // for the agent windows
};

// True when neither program has a window left and the processes asked have
// ended.
bool endRunningPrograms(const ShutdownWaits& waits);

}  // namespace setup
