// A file of the update server together with its detached signature
// (URL + ".sig"), the verdict on it, and the installing of a checked data
// file into the program folder.
#pragma once

#include <string>

#include "update/installed_versions.h"
#include "update/update_rules.h"
#include "update/win32/http_client.h"
#include "update/win32/signature_check.h"

namespace update {

enum class Fetch {
  Unreachable,   // no answer from the server at all
  NotWhole,      // an answer, but not a complete 200 one
  Unsigned,      // no signature beside it
  BadSignature,  // a signature that does not match, or one for another file
  Good,
};

struct SignedFile {
  Fetch verdict = Fetch::Unreachable;
  std::string body;      // only when verdict is Good
  uint32_t version = 0;  // the publication number the signature gives
};

// The file at `url` and its signature, which must name the URL's last part
// and verify under `key`.
SignedFile fetchSigned(const std::string& url, size_t maxBytes, const PublicKey& key,
                       Deadline deadline = kNoDeadline);

// The verdict on `bytes` published as `name` with the signature file's text.
Fetch checkSignature(std::string_view name, std::string_view bytes, std::string_view signatureText,
                     const PublicKey& key, uint32_t* version);

// Writes a checked file in one step (a PendingFile).
bool replaceFile(const std::string& path, const std::string& bytes);

// A data file of the program folder the server publishes under /update/.
struct DataFile {
  const char* name;                     // torvane.ini, torvane_killbit.ini
  bool (*usable)(std::string text);     // its text is whole and readable
  bool isDatabase;                      // never replaced by an older database version
};
inline constexpr DataFile kDatabaseFile{"torvane.ini", &isUsableDatabase, true};
inline constexpr DataFile kKillbitListFile{"torvane_killbit.ini", &isUsableKillbitList, false};

enum class Install { Installed, Refused, Failed };

// Fetches the data file from `serverUrl` + "/update/" and puts it into
// `folder` (ending in a backslash) when it came whole, signed for its name
// under `key`, readable, of a publication not older than the last installed
// one and (for the database) of a version not older than the file there;
// the publication number is then kept. Anything else leaves the file as it
// was.
Install installDataFile(const std::string& serverUrl, const std::string& folder, const DataFile& file,
                        const PublicKey& key, InstalledVersions& versions, Deadline deadline = kNoDeadline);

}  // namespace update
