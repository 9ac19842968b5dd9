/*
 * Lists the values of three Run keys as rows and deletes the value a row names, only under
 * HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER. startupRows joins the keys' values in startupKeys
 * order.
 */
#include "tools/startup_list.h"

namespace tools {

const std::vector<StartupKey>& startupKeys() {
  static const std::vector<StartupKey> keys = {
      {platform::RootKey::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
      // What 32-bit programs register on 64-bit Windows: the machine's rows
      // stand together, below those of the user.
      {platform::RootKey::LocalMachine, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"},
      {platform::RootKey::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
  };
  return keys;
}

std::vector<RegistryValueRow> startupRows(platform::Registry& registry) {
  std::vector<RegistryValueRow> rows;
  for (const StartupKey& key : startupKeys())
    for (RegistryValueRow& row : listRegistryValues(registry, key.root, key.path))
      rows.push_back(std::move(row));
  return rows;
}

bool deleteStartupRow(settings::RegistryStore& store, const RegistryValueRow& row) {
  std::string root, keyPath;
  // keyText is split back into its root name and key path; text that does not split is refused.
  if (!splitKeyText(row.keyText, &root, &keyPath)) return false;
  const auto key = settings::parseRootName(root);
  if (!key || (*key != platform::RootKey::LocalMachine && *key != platform::RootKey::CurrentUser))
    return false;
  store.deleteValue(*key, keyPath, row.name);
  // Success is judged by checking afterwards that the value is gone, not by the delete call
  // itself. A value that never existed therefore also counts as deleted.
  return !store.valueExists(*key, keyPath, row.name);
}

std::string startupStatusLine(size_t count) {
  return "현재 등록된 시작 프로그램 : " + std::to_string(count);
}

}  // namespace tools
