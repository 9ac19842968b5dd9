// Folders for tests of the agent's watch of drive C: under Wine.
//
// Wine's server keeps its record of a folder that was still two or more
// levels below a watch when the watch ended, with its inode number; ext4
// gives that number to a later new folder, which the server then takes as
// watched already: nothing inside it is ever reported (Windows watches every
// folder). Tests therefore make the folders they work in with
// makeWatchedFolder, and remove their trees with removeTreeWhileWatched
// before the agent ends.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class AgentWatch {
 public:
  // `agentWindow`: the agent's window (its log is list box 1000); `pump`
  // runs while waiting (the caller's own messages, or a short sleep).
  AgentWatch(HWND agentWindow, std::function<void()> pump);

  // Waits until one of the log's newest lines is `line`.
  bool waitForLogLine(const std::string& line, std::chrono::milliseconds timeout) const;

  // Makes `folder`, new below C:\, and makes sure the watch reports changes
  // inside it. A folder the server will not watch is set aside under another
  // name (which keeps its inode) and the folder is made again. The names set
  // aside are added to `setAside`, for the caller to remove.
  bool makeWatchedFolder(const std::string& folder, std::vector<std::string>& setAside) const;

  // Removes `tree` while the agent watches and waits until the server has
  // read the removals: `marker`, a new folder directly below C:\ made after
  // them, reached the log. The caller removes the marker.
  bool removeTreeWhileWatched(const std::string& tree, const std::string& marker) const;

 private:
  bool watchReportsChangesIn(const std::string& folder) const;

  HWND log_;
  std::function<void()> pump_;
};

}  // namespace testing_support
