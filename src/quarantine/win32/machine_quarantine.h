// This machine's quarantine: the folder under the machine's program-data
// folder (C:\ProgramData\Torvane\Quarantine, found through the known-folder
// call, never the program folder), the real file system and registry, and
// what the system itself protects. Owns its adapters; one per user of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_registry.h"
#include "quarantine/protected_items.h"
#include "quarantine/quarantine.h"
#include "settings/registry_store.h"

namespace win32 {

// win32::productDataFolder() + "Quarantine"; empty when the system cannot tell.
std::string quarantineFolder();

// SfcIsFileProtected where the system has it; false where it cannot tell.
bool systemProtectsFile(const std::string& path);
// The full path with long names (as far as the path exists).
std::string canonicalPath(const std::string& path);

// The rule of the items never removed, for this machine and this program.
quarantine::ProtectedItems machineProtectedItems();

// Folders whose files the optimisation never offers: "Program Files", its
// 32-bit twin and the quarantine.
std::vector<std::string> foldersNeverCleaned();

// Days a quarantined item is kept: the option "QuarantineDays" under the
// product's key, 90 when unset or not a positive number.
int quarantineDays(settings::RegistryStore& store);

class MachineQuarantine {
 public:
  MachineQuarantine();
  quarantine::Quarantine& get() { return *quarantine_; }
  // What a program does at its start: finish or roll back half-done work,
  // then remove the items older than the retention period.
  void startUp(settings::RegistryStore& store);

 private:
  Win32FileSystem files_;
  Win32Registry registry_;
  std::unique_ptr<quarantine::Quarantine> quarantine_;
};

}  // namespace win32
