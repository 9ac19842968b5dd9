// What the program downloads from the update server is signed: a detached
// ECDSA P-256 signature over the file's SHA-256 digest (r || s, 64 bytes),
// checked with the platform's own cryptography (CNG) against a public key.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace update {

// X || Y of a P-256 public key.
using PublicKey = std::array<uint8_t, 64>;

// The key the update server's files are signed with.
const PublicKey& updatePublicKey();

// The 32-byte SHA-256 digest (empty when the platform cannot compute it).
std::string sha256(std::string_view bytes);

// True only for a valid signature of `data` under `key`.
bool verifySignature(std::string_view data, std::string_view signature, const PublicKey& key);

}  // namespace update
