#include "update/win32/signed_download.h"

#include "common/file_io.h"
#include "update/win32/http_client.h"
#include "update/win32/signature_check.h"

namespace update {

SignedFile fetchSigned(const std::string& url, size_t maxBytes) {
  SignedFile file;
  const Download data = httpGet(url, maxBytes);
  if (!data.connected) return file;
  if (!isCompleteDownload(data)) {
    file.verdict = Fetch::NotWhole;
    return file;
  }
  const Download signature = httpGet(url + kSignatureSuffix, 1024);
  const auto signatureBytes = isCompleteDownload(signature) ? parseSignatureText(signature.body) : std::nullopt;
  if (!signatureBytes) {
    file.verdict = Fetch::Unsigned;
    return file;
  }
  if (!verifySignature(data.body, *signatureBytes, updatePublicKey())) {
    file.verdict = Fetch::BadSignature;
    return file;
  }
  file.verdict = Fetch::Good;
  file.body = data.body;
  return file;
}

bool replaceFile(const std::string& path, const std::string& bytes) { return fileio::writeWholeFile(path, bytes); }

}  // namespace update
