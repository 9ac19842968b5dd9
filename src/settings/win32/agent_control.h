// Starting the real-time agent from the program folder, and stopping it:
// every window titled "Torvane RealTime System™" is asked to close.
#pragma once

#include <cstdint>
#include <string>

namespace settings {

inline constexpr const char* kAgentWindowTitle = "Torvane RealTime System™";
inline constexpr const char* kAgentProgram = "Wardsel.exe";

// Opens programFolder + "Wardsel.exe" with the shell (its result is not
// checked: a missing agent is not reported).
void startAgent(const std::string& programFolder);

// Posts WM_CLOSE to every agent window until none is left, then waits for
// their processes to end (an agent still ending holds its single-instance
// mutex, so a start right after would end at once), all within `waitMs`.
// True when none is left.
bool stopAgent(uint32_t waitMs);

}  // namespace settings
