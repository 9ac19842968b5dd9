// The trusted zone as the manager shows it: the value names of one of its
// two keys, and their deletion.
#pragma once

#include <string>
#include <vector>

#include "settings/registry_store.h"

namespace realtime {

enum class TrustedKind { File, Startup };

// "SOFTWARE\Torvane_KOR\Confidence\File" or "…\Reg" (under HKEY_LOCAL_MACHINE).
const char* trustedKey(TrustedKind kind);

// The value names of the kind's key in list order: the last value the key
// enumerates first (each is inserted at the top). Empty when the key is
// missing.
std::vector<std::string> trustedItems(settings::RegistryStore& store, TrustedKind kind);

// Deletes the value; true when it is gone afterwards.
bool forgetTrustedItem(settings::RegistryStore& store, TrustedKind kind, const std::string& name);

namespace texts {
inline constexpr const char* kDeleted = "선택한 항목을 삭제하였습니다.";
inline constexpr const char* kSelectItems = "항목을 선택해주세요.";
inline constexpr const char* kNotDeleted = "삭제하지 못한 항목이 있습니다.";
}  // namespace texts

}  // namespace realtime
