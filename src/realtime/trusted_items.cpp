/*
 * Reads and deletes the value names of the trusted zone's file or start-up key.
 */
#include "realtime/trusted_items.h"

#include "settings/key_layout.h"

namespace realtime {

const char* trustedKey(TrustedKind kind) {
  return kind == TrustedKind::File ? keys::kConfidenceFile : keys::kConfidenceReg;
}

std::vector<std::string> trustedItems(settings::RegistryStore& store, TrustedKind kind) {
  platform::Registry& registry = store.registry();
  platform::ScopedKey key(registry);
  std::vector<std::string> rows;
  if (key.open(keys::kRoot, trustedKey(kind), platform::RegistryAccess::Read) != 0) return rows;
  // Enumeration stops at any result other than success or more data, and a name too long is
  // skipped. Inserting at the front reverses the order, so A, B, C list as C, B, A.
  for (uint32_t index = 0;; ++index) {
    std::string name;
    const long result = registry.enumValue(key.get(), index, &name);
    if (result == platform::kErrorMoreData) continue;  // a name the list cannot hold
    if (result != 0) break;
    rows.insert(rows.begin(), std::move(name));
  }
  return rows;
}

bool forgetTrustedItem(settings::RegistryStore& store, TrustedKind kind, const std::string& name) {
  // The delete's own result is ignored; a value already gone counts as forgotten.
  store.deleteValue(keys::kRoot, trustedKey(kind), name);
  return !store.valueExists(keys::kRoot, trustedKey(kind), name);
}

}  // namespace realtime
