// The trusted key of this build. update_key.inc is generated from the
// public-key file the build names (server/sign embed); a test program may
// compile this file against a key of its own.
#include "update/win32/signature_check.h"

#include "update_key.inc"

namespace update {

const PublicKey& updatePublicKey() {
  static constexpr PublicKey kKey = {TORVANE_UPDATE_KEY_BYTES};
  return kKey;
}

bool trustsTestKey() { return TORVANE_TRUSTS_TEST_KEY != 0; }

}  // namespace update
