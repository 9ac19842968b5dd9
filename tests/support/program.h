// A program under test as a process of its own, and waits on what it shows.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace testing_support {

// Polls `condition` every 20 ms for up to `ms`; true once it holds.
bool waitFor(const std::function<bool()>& condition, DWORD ms);

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Starts `exe` (a Windows path) with `arguments`.
  bool start(const std::string& exe, const std::string& arguments);
  bool running() const;
  // The exit code, or -1 when it still runs after `ms`.
  int waitForExit(DWORD ms) const;
  DWORD id() const { return info_.dwProcessId; }
  // Waits until the program's start-up is over and it waits for input.
  bool waitForInputIdle(DWORD ms) const;

 private:
  PROCESS_INFORMATION info_{};
};

// The top-level window titled `title` when it belongs to process `processId`.
HWND windowOf(DWORD processId, const wchar_t* title);

}  // namespace testing_support
