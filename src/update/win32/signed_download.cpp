/*
 * Fetches a server file and then its detached signature under one deadline, and judges it with
 * checkSignature. installDataFile installs data files after also checking for rollbacks and older
 * database versions, and writes them with a PendingFile. Only a Good verdict carries the body. The
 * publication number is recorded only after the file is on disk.
 */
#include "update/win32/signed_download.h"

#include "common/file_io.h"
#include "common/text.h"
#include "scan/ini_file.h"
#include "update/win32/pending_file.h"

namespace update {
namespace {

// Signatures are read up to 1 KiB and data files up to 64 MiB.
constexpr size_t kSignatureLimit = 1024;
constexpr size_t kDataFileLimit = 64 * 1024 * 1024;

// For ".../update/torvane.ini" this gives "torvane.ini". A URL without a slash is returned whole,
// because npos + 1 wraps to 0.
std::string lastPart(const std::string& url) { return url.substr(url.find_last_of('/') + 1); }

std::string databaseVersion(std::string text) { return std::string(scan::IniFile(std::move(text)).value("DBINFO", "Version")); }

}  // namespace

Fetch checkSignature(std::string_view name, std::string_view bytes, std::string_view signatureText,
                     const PublicKey& key, uint32_t* version) {
  const auto signature = parseSignatureFile(signatureText);
  if (!signature) return Fetch::Unsigned;
  // The signed message includes the name and publication number, so a signature taken from another
  // file does not verify. A differing name is refused before any cryptography runs.
  if (signature->name != name) return Fetch::BadSignature;
  if (!verifySignature(signedMessage(name, signature->version, bytes), signature->rs, key))
    return Fetch::BadSignature;
  *version = signature->version;
  return Fetch::Good;
}

SignedFile fetchSigned(const std::string& url, size_t maxBytes, const PublicKey& key, Deadline deadline) {
  SignedFile file;
  const Download data = httpGet(url, maxBytes, deadline);
  // With no connection the verdict stays at its default, Unreachable.
  if (!data.connected) return file;
  if (!isCompleteDownload(data)) {
    file.verdict = Fetch::NotWhole;
    return file;
  }
  // The signature is requested only after a whole data file has arrived, and under the same
  // deadline.
  const Download signature = httpGet(url + kSignatureSuffix, kSignatureLimit, deadline);
  file.verdict = isCompleteDownload(signature)
                     ? checkSignature(lastPart(url), data.body, signature.body, key, &file.version)
                     : Fetch::Unsigned;
  if (file.verdict == Fetch::Good) file.body = data.body;
  return file;
}

bool replaceFile(const std::string& path, const std::string& bytes) {
  PendingFile file;
  return file.open(path) && file.write(bytes) && file.commit();
}

Install installDataFile(const std::string& serverUrl, const std::string& folder, const DataFile& file,
                        const PublicKey& key, InstalledVersions& versions, Deadline deadline) {
  const SignedFile fetched = fetchSigned(serverUrl + "/update/" + file.name, kDataFileLimit, key, deadline);
  if (fetched.verdict != Fetch::Good || !file.usable(fetched.body) || versions.isRollback(file.name, fetched.version))
    return Install::Refused;
  const std::string path = folder + file.name;
  std::string installed;
  // The version comparison runs only when the installed database can be read and is usable;
  // otherwise the fetched file replaces it.
  if (file.isDatabase && fileio::readWholeFile(path, &installed) && file.usable(installed) &&
      compareDatabaseVersions(databaseVersion(fetched.body), databaseVersion(installed)) < 0)
    return Install::Refused;
  if (!replaceFile(path, fetched.body)) return Install::Failed;
  // Recorded only after a successful replace, so a failed write never counts as installed.
  versions.recordInstalled(file.name, fetched.version);
  return Install::Installed;
}

}  // namespace update
