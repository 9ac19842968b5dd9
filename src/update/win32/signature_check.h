// What the program downloads from the update server is signed: a detached
// ECDSA P-256 signature (r || s, 64 bytes) over the SHA-256 digest of the
// signed message, checked with the platform's own cryptography (CNG)
// against a public key.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace update {

// X || Y of a P-256 public key.
using PublicKey = std::array<uint8_t, 64>;

// The key the update server's files are signed with: chosen when the
// program is built (CMake setting TORVANE_UPDATE_KEY, see server/README.md).
const PublicKey& updatePublicKey();
// True when that key is the public test key of the repository (a
// development build, which says so on its information page).
bool trustsTestKey();

// The 32-byte SHA-256 digest (empty when the platform cannot compute it).
std::string sha256(std::string_view bytes);

// True only for a valid signature of `message` under `key`.
bool verifySignature(std::string_view message, std::string_view signature, const PublicKey& key);

}  // namespace update
