/*
 * Computes SHA-256 digests and checks ECDSA P-256 signatures through CNG (bcrypt). verifySignature
 * hashes the message with sha256, imports the raw public key as a CNG blob, and verifies the
 * 64-byte r || s signature against the digest. Each handle opened here is closed on every path.
 */
#include "update/win32/signature_check.h"

#include <windows.h>
#include <bcrypt.h>

#include <vector>

namespace update {
namespace {

// NTSTATUS values of zero or above are success codes.
bool succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

std::string sha256(std::string_view bytes) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (!succeeded(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return {};
  std::string digest(32, '\0');
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = succeeded(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
  if (ok)
    ok = succeeded(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                                  static_cast<ULONG>(bytes.size()), 0)) &&
         succeeded(BCryptFinishHash(hash, reinterpret_cast<PUCHAR>(digest.data()), 32, 0));
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  // Any failing step gives an empty string, which callers tell apart from a 32-byte digest.
  return ok ? digest : std::string();
}

bool verifySignature(std::string_view message, std::string_view signature, const PublicKey& key) {
  if (signature.size() != 64) return false;
  const std::string digest = sha256(message);
  if (digest.size() != 32) return false;
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (!succeeded(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0))) return false;
  // The blob is the BCRYPT_ECCKEY_BLOB header followed by X and Y. cbKey is the length of one
  // coordinate, 32 bytes for P-256, so the 64-byte key fills the rest.
  std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + key.size());
  auto* header = reinterpret_cast<BCRYPT_ECCKEY_BLOB*>(blob.data());
  header->dwMagic = BCRYPT_ECDSA_PUBLIC_P256_MAGIC;
  header->cbKey = 32;
  std::copy(key.begin(), key.end(), blob.begin() + sizeof(BCRYPT_ECCKEY_BLOB));
  BCRYPT_KEY_HANDLE keyHandle = nullptr;
  bool valid = false;
  if (succeeded(BCryptImportKeyPair(algorithm, nullptr, BCRYPT_ECCPUBLIC_BLOB, &keyHandle, blob.data(),
                                    static_cast<ULONG>(blob.size()), 0))) {
    // No padding information is passed, since ECDSA takes none. Only a status of zero counts as
    // valid.
    valid = BCryptVerifySignature(keyHandle, nullptr, reinterpret_cast<PUCHAR>(const_cast<char*>(digest.data())),
                                  32, reinterpret_cast<PUCHAR>(const_cast<char*>(signature.data())), 64,
                                  0) == 0;
    BCryptDestroyKey(keyHandle);
  }
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return valid;
}

}  // namespace update
