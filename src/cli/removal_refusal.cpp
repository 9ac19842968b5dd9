#include "cli/removal_refusal.h"

namespace cli {
namespace {

constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kSharingViolation = 32;
constexpr uint32_t kLockViolation = 33;
constexpr uint32_t kPrivilegeNotHeld = 1314;

}  // namespace

Refusal refusalOf(uint32_t error, bool readOnly) {
  // Windows refuses to delete a read-only file with "access denied" too;
  // administrator rights would not help there.
  if (readOnly) return Refusal::ReadOnly;
  if (error == kAccessDenied || error == kPrivilegeNotHeld) return Refusal::NoRights;
  if (error == kSharingViolation || error == kLockViolation) return Refusal::InUse;
  return Refusal::Other;
}

std::string refusalText(Refusal refusal, uint32_t error) {
  switch (refusal) {
    case Refusal::NoRights: return "access denied (run tvscan as administrator)";
    case Refusal::ReadOnly: return "the file is read-only";
    case Refusal::InUse: return "in use by another program";
    case Refusal::Other: break;
  }
  return error == 0 ? "still there" : "Windows error " + std::to_string(error);
}

}  // namespace cli
