// Paths compared as Windows compares file names: without regard to letter
// case. Two spellings of one file give the same key.
#pragma once

#include <string>
#include <string_view>

namespace agent {

// The path upper-cased as the system's case table does it (ASCII and every
// other letter the platform knows); the key, not a path to open.
std::string pathKey(std::string_view path);

// True when a component of the path may be a short (8.3) alias: it holds a
// "~" followed by a digit.
bool mayHoldShortName(std::string_view path);

}  // namespace agent
