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

// The tick (GetTickCount64) after which a download gives up, however
// slowly its server keeps sending; kNoDeadline for none.
using Deadline = uint64_t;
inline constexpr Deadline kNoDeadline = 0;
Deadline deadlineAfter(uint64_t ms);

// GET `url` (http:// or https://) without cache or redirects, reading at
// most `maxBytes` of the body. A download still running at `deadline` is
// cut short (the wait for one piece is bounded by the receive time-out).
Download httpGet(const std::string& url, size_t maxBytes, Deadline deadline = kNoDeadline);

// The platform's text of a WinINet error code (empty when it has none).
std::string internetErrorText(uint32_t error);

}  // namespace update
