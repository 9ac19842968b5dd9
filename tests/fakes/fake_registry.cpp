/*
 * Keeps a tree of registry keys per root in memory, each key's subkeys and values stored under
 * lower-case names while keeping the names as given. Handles are counter numbers mapped to key
 * pointers: find walks a path, keyOf resolves a handle, and every value or enumeration call needs
 * a handle from createKey or openKey. deleteKey repoints open handles at one shared empty key, so
 * later calls on them still reach a key.
 */
#include "fakes/fake_registry.h"

#include "common/text.h"

namespace fakes {

using platform::kErrorAccessDenied;
using platform::kErrorFileNotFound;
using platform::kErrorInvalidParameter;
using platform::kErrorMoreData;
using platform::kErrorNoMoreItems;

FakeRegistry::Key* FakeRegistry::find(platform::RootKey root, std::string_view path, bool create) {
  Key* key = &roots_[root];
  for (const std::string& part : text::split(path, '\\')) {
    // Empty parts are skipped, so leading, trailing or doubled backslashes reach the same key, and
    // an empty path gives the root itself.
    if (part.empty()) continue;
    auto& slot = key->subkeys[text::toLowerAscii(part)];
    if (!slot) {
      if (!create) {
        // operator[] above inserted an empty slot; erasing it keeps a failed lookup from growing
        // the tree or the subkey count that enumSubkey sees.
        key->subkeys.erase(text::toLowerAscii(part));
        return nullptr;
      }
      slot = std::make_unique<Key>();
      slot->name = part;
    }
    key = slot.get();
  }
  return key;
}

FakeRegistry::Key* FakeRegistry::keyOf(platform::KeyHandle handle) {
  const auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : it->second;
}

long FakeRegistry::createKey(platform::RootKey root, std::string_view path,
                             platform::RegistryAccess, platform::KeyHandle* key) {
  if (denyCreate_) return kErrorAccessDenied;
  Key* k = find(root, path, true);
  *key = next_++;
  handles_[*key] = k;
  return 0;
}

long FakeRegistry::openKey(platform::RootKey root, std::string_view path, platform::RegistryAccess,
                           platform::KeyHandle* key) {
  Key* k = find(root, path, false);
  if (!k) return kErrorFileNotFound;
  *key = next_++;
  handles_[*key] = k;
  return 0;
}

void FakeRegistry::closeKey(platform::KeyHandle key) { handles_.erase(key); }

long FakeRegistry::queryValue(platform::KeyHandle handle, std::string_view name, size_t bufferSize,
                              uint32_t* type, std::string* data) {
  Key* k = keyOf(handle);
  if (!k) return kErrorInvalidParameter;
  const auto it = k->values.find(text::toLowerAscii(name));
  if (it == k->values.end()) return kErrorFileNotFound;
  const Value& v = it->second.second;
  // A 10-byte value with bufferSize 8 returns more-data and leaves *type and *data untouched.
  if (v.data.size() > bufferSize) return kErrorMoreData;
  if (type) *type = v.type;
  if (data) *data = v.data;
  return 0;
}

long FakeRegistry::setValue(platform::KeyHandle handle, std::string_view name, uint32_t type,
                            std::string_view data) {
  Key* k = keyOf(handle);
  if (!k) return kErrorInvalidParameter;
  // Overwriting also replaces the kept spelling: setting "Foo" then "FOO" enumerates as "FOO".
  k->values[text::toLowerAscii(name)] = {std::string(name), Value{type, std::string(data)}};
  return 0;
}

long FakeRegistry::deleteValue(platform::KeyHandle handle, std::string_view name) {
  if (denyDelete_) return kErrorAccessDenied;
  Key* k = keyOf(handle);
  if (!k) return kErrorInvalidParameter;
  return k->values.erase(text::toLowerAscii(name)) ? 0 : kErrorFileNotFound;
}

long FakeRegistry::enumSubkey(platform::KeyHandle handle, uint32_t index, std::string* name) {
  Key* k = keyOf(handle);
  if (!k) return kErrorInvalidParameter;
  if (index >= k->subkeys.size()) return kErrorNoMoreItems;
  // Index order is the map's lower-case order, not creation order: "b" then "A" enumerate as "A",
  // "b".
  auto it = k->subkeys.begin();
  std::advance(it, index);
  *name = it->second->name;
  return 0;
}

long FakeRegistry::enumValue(platform::KeyHandle handle, uint32_t index, std::string* name) {
  Key* k = keyOf(handle);
  if (!k) return kErrorInvalidParameter;
  if (index >= k->values.size()) return kErrorNoMoreItems;
  auto it = k->values.begin();
  std::advance(it, index);
  *name = it->second.first;
  return 0;
}

long FakeRegistry::deleteKey(platform::RootKey root, std::string_view path) {
  const size_t cut = path.rfind('\\');
  // With no backslash the leaf sits directly under the root; a trailing backslash leaves an empty
  // leaf, which is not found.
  Key* parent = cut == std::string_view::npos ? &roots_[root] : find(root, path.substr(0, cut), false);
  if (!parent) return kErrorFileNotFound;
  const std::string leaf =
      text::toLowerAscii(cut == std::string_view::npos ? path : path.substr(cut + 1));
  const auto it = parent->subkeys.find(leaf);
  if (it == parent->subkeys.end()) return kErrorFileNotFound;
  if (!it->second->subkeys.empty()) return kErrorAccessDenied;  // as RegDeleteKey
  // This must come before the erase below, which destroys the key these handles point at.
  for (auto& [h, k] : handles_)
    if (k == it->second.get()) k = &orphan_;  // an open handle outlives its deleted key
  parent->subkeys.erase(it);
  return 0;
}

}  // namespace fakes
