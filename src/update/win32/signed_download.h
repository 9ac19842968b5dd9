// A file of the update server together with its detached signature
// (URL + ".sig"), and the verdict on it.
#pragma once

#include <string>

#include "update/update_rules.h"

namespace update {

enum class Fetch {
  Unreachable,   // no answer from the server at all
  NotWhole,      // an answer, but not a complete 200 one
  Unsigned,      // no signature beside it
  BadSignature,  // a signature that does not match
  Good,
};

struct SignedFile {
  Fetch verdict = Fetch::Unreachable;
  std::string body;  // only when verdict is Good
};

SignedFile fetchSigned(const std::string& url, size_t maxBytes);

// Writes a checked file into the program folder in one step (a temporary
// file beside it, then a rename over the old one).
bool replaceFile(const std::string& path, const std::string& bytes);

}  // namespace update
