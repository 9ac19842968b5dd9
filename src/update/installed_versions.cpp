/*
 * Reads and raises DWORD publication numbers, one per name, through the RegistryStore;
 * recordInstalled reads the kept number first, so it only writes a larger one.
 */
#include "update/installed_versions.h"

#include "settings/key_layout.h"

namespace update {

uint32_t InstalledVersions::lastInstalled(std::string_view name) const {
  return store_.readDword(keys::kRoot, kInstalledVersionsKey, name, 0);
}

bool InstalledVersions::recordInstalled(std::string_view name, uint32_t version) {
  if (version <= lastInstalled(name)) return true;
  return store_.createKey(keys::kRoot, kInstalledVersionsKey) &&
         store_.writeDword(keys::kRoot, kInstalledVersionsKey, name, version);
}

}  // namespace update
