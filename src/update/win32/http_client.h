// One HTTP GET through WinINet with bounded times: the whole exchange is
// limited by a connect, send and receive time-out, and the body by a size
// limit, so a dead or silent server costs at most a few seconds and a
// hostile one cannot make the program read without end.
#pragma once

#include <cstddef>
#include <string>

#include "update/update_rules.h"

namespace update {

inline constexpr unsigned long kConnectTimeoutMs = 5000;
inline constexpr unsigned long kReceiveTimeoutMs = 10000;

// GET `url` (http:// or https://) without cache or redirects, reading at
// most `maxBytes` of the body.
Download httpGet(const std::string& url, size_t maxBytes);

// The platform's text of a WinINet error code (empty when it has none).
std::string internetErrorText(uint32_t error);

}  // namespace update
