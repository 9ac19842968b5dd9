// Why the remedy could not remove a finding, as tvscan reports it: the
// Windows error of the object (and whether a file is read-only) becomes a
// reason a user can act on. Administrator rights are named only when
// Windows refused access.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

enum class Refusal { NoRights, ReadOnly, InUse, Other };

// `error` is the Windows error of opening the object for deletion (0: it
// opened), `readOnly` the file's read-only attribute.
Refusal refusalOf(uint32_t error, bool readOnly);

// The text after "not removed: <location>".
std::string refusalText(Refusal refusal, uint32_t error);

}  // namespace cli
