// The items the remedy and the alert window's Block never remove, whatever a
// definition says: the system's own programs and libraries in the Windows
// folder and its system trees (or files the system itself reports as protected),
// anything in the program folder or the quarantine (and the folders that
// hold them), and the registry's hive roots, their top keys and the keys
// directly below HKLM\SYSTEM and HKLM\SOFTWARE.
// Platform-free: paths are compared as texts, letter case ignored, after the
// caller's canonical form (full path, long names).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace quarantine {

struct SystemPlaces {
  std::string windowsFolder;     // "C:\Windows"
  std::string programFolder;     // the folder of the running program
  std::string quarantineFolder;  // where removed items are kept
};

class ProtectedItems {
 public:
  // `systemProtects` asks the system whether it protects a file (false where
  // it cannot tell); `canonical` gives a path's full, long form.
  ProtectedItems(SystemPlaces places, std::function<bool(const std::string&)> systemProtects,
                 std::function<std::string(const std::string&)> canonical);

  bool isProtectedFile(const std::string& path) const;
  bool isProtectedFolder(const std::string& path) const;
  bool isProtectedKey(platform::RootKey root, std::string_view keyPath) const;

 private:
  std::string canonical(const std::string& path) const;
  bool inSystemTree(const std::string& path) const;
  bool inKeptFolder(const std::string& path) const;    // inside the program folder or the quarantine
  bool holdsSystemPlace(const std::string& folder) const;

  SystemPlaces places_;
  std::function<bool(const std::string&)> systemProtects_;
  std::function<std::string(const std::string&)> canonical_;
};

// Is one of the system's own program or library names (letter case ignored).
bool isSystemFileName(std::string_view name);

// `path` is `folder` or lies below it (texts, letter case ignored).
bool isAtOrBelow(std::string_view path, std::string_view folder);

}  // namespace quarantine
