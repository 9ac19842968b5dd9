// The publication numbers of the newest signed files the program has
// installed (a data file) or acted on (the update answer), kept under
// HKLM\SOFTWARE\Torvane_KOR\UpdateVersions, one DWORD per file name, where
// a user without administrator rights cannot lower them. A signed file of
// an older publication is never installed or acted on again: an old
// database, ActiveX list or answer replayed by someone on the network is
// refused.
#pragma once

#include <cstdint>
#include <string_view>

#include "settings/registry_store.h"

namespace update {

inline constexpr const char* kInstalledVersionsKey = "SOFTWARE\\Torvane_KOR\\UpdateVersions";

class InstalledVersions {
 public:
  explicit InstalledVersions(settings::RegistryStore& store) : store_(store) {}

  // 0 when nothing of that name was installed yet.
  uint32_t lastInstalled(std::string_view name) const;
  // True when `version` is older than the last installed one.
  bool isRollback(std::string_view name, uint32_t version) const { return version < lastInstalled(name); }
  // Raises the kept number to `version` (never lowers it); false when the
  // registry refused the write.
  bool recordInstalled(std::string_view name, uint32_t version);

 private:
  settings::RegistryStore& store_;
};

}  // namespace update
