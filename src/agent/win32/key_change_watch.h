// A thread that calls `changed` each time a value of one registry key is set
// (the agent learns at once that the main program has answered an alert,
// instead of polling the flags). A key that is missing, or deleted while
// watched, is looked for again every half second. Runs until the destructor.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/win32/unique_handle.h"

namespace agent {

class KeyChangeWatch {
 public:
  KeyChangeWatch(HKEY root, std::string keyPath, std::function<void()> changed);
  ~KeyChangeWatch();  // signals the thread and joins it
  KeyChangeWatch(const KeyChangeWatch&) = delete;
  KeyChangeWatch& operator=(const KeyChangeWatch&) = delete;

  bool start();

 private:
  void run();
  bool arm(win32::unique_hkey* key, HANDLE changed);

  HKEY root_;
  std::string keyPath_;
  std::function<void()> changed_;
  win32::unique_handle stopEvent_;
  std::thread thread_;
};

}  // namespace agent
