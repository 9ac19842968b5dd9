/*
 * Runs one blocking WinINet GET and fills a Download that isCompleteDownload judges. The session,
 * connection and request handles are owned by unique_ptrs and closed on every return. The body is
 * read in 4 KB pieces until the end, the byte limit or the deadline. internetErrorText turns a
 * recorded error code into text.
 */
#include "update/win32/http_client.h"

#include <windows.h>
#include <wininet.h>

#include <memory>

#include "common/text.h"

namespace update {
namespace {

// The handles are locals declared in the order session, connection, request, so they close in
// reverse order, the request first.
struct InternetCloser {
  void operator()(HINTERNET handle) const { InternetCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetCloser>;

void setTimeouts(HINTERNET handle) {
  DWORD connect = kConnectTimeoutMs, receive = kReceiveTimeoutMs;
  InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &receive, sizeof receive);
  InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
  InternetSetOptionW(handle, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &receive, sizeof receive);
}

std::optional<DWORD> numberHeader(HINTERNET request, DWORD which) {
  DWORD value = 0, size = sizeof value;
  if (!HttpQueryInfoW(request, which | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr)) return std::nullopt;
  return value;
}

// kNoDeadline never passes, so such a read stops only at the end, the limit or an error.
bool passed(Deadline deadline) { return deadline != kNoDeadline && GetTickCount64() >= deadline; }

}  // namespace

Deadline deadlineAfter(uint64_t ms) { return GetTickCount64() + ms; }

Download httpGet(const std::string& url, size_t maxBytes, Deadline deadline) {
  Download result;
  const std::wstring wide = text::widen(url);
  wchar_t host[256] = L"", path[2048] = L"";
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 2048;
  // Anything other than http or https is refused before any handle is opened.
  if (!InternetCrackUrlW(wide.c_str(), 0, 0, &parts) ||
      (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
    result.error = ERROR_INTERNET_INVALID_URL;
    return result;
  }
  InternetHandle session(InternetOpenW(L"Client Session", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) {
    result.error = GetLastError();
    return result;
  }
  setTimeouts(session.get());
  InternetHandle connection(InternetConnectW(session.get(), host, parts.nPort, nullptr, nullptr,
                                             INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) {
    result.error = GetLastError();
    return result;
  }
  // Without automatic redirects, a 3xx answer comes back as a status other than 200.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT;
  if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
  InternetHandle request(HttpOpenRequestW(connection.get(), L"GET", path[0] ? path : L"/", nullptr, nullptr,
                                          nullptr, flags, 0));
  if (!request) {
    result.error = GetLastError();
    return result;
  }
  setTimeouts(request.get());
  if (!HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0)) {
    result.error = GetLastError();
    return result;
  }
  result.connected = true;
  // A status the header query cannot read becomes 0, which the status check below treats like any
  // other failure.
  result.status = static_cast<int>(numberHeader(request.get(), HTTP_QUERY_STATUS_CODE).value_or(0));
  if (const auto length = numberHeader(request.get(), HTTP_QUERY_CONTENT_LENGTH)) result.contentLength = *length;
  // A non-200 answer is complete as a transport and its body is not read.
  if (result.status != 200) {
    result.transportOk = true;
    return result;
  }
  char piece[4096];
  for (;;) {
    // The deadline is checked before each piece, so one read can still block up to the receive
    // timeout.
    if (passed(deadline)) {
      result.error = ERROR_INTERNET_TIMEOUT;
      result.cutShort = true;
      return result;
    }
    // With maxBytes 10000, the reads take 4096, 4096 and 1808 bytes, and then a one-byte probe
    // runs.
    const size_t room = maxBytes - result.body.size();
    if (room == 0) {
      // Anything beyond the limit makes the download incomplete.
      DWORD more = 0;
      // If the probe gets any byte, the server had more than the limit and the download is marked
      // cut short.
      if (InternetReadFile(request.get(), piece, 1, &more) && more > 0) result.cutShort = true;
      break;
    }
    DWORD got = 0;
    if (!InternetReadFile(request.get(), piece, static_cast<DWORD>(std::min(room, sizeof piece)), &got)) {
      result.error = GetLastError();
      result.cutShort = true;
      return result;
    }
    if (got == 0) break;
    result.body.append(piece, got);
  }
  // A body shorter than the declared length after a clean end is marked cut short too.
  if (result.contentLength && result.body.size() < *result.contentLength) result.cutShort = true;
  result.transportOk = true;
  return result;
}

std::string internetErrorText(uint32_t error) {
  wchar_t* buffer = nullptr;
  // The message is looked up in wininet.dll's table first and then in the system's.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                          FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      GetModuleHandleW(L"wininet.dll"), error, 0,
                                      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string message = length ? text::trim(text::narrow(std::wstring_view(buffer, length))) : std::string();
  if (buffer) LocalFree(buffer);
  // When no text is found, a Korean fallback is used that includes the numeric code.
  if (message.empty()) message = "인터넷 오류 " + std::to_string(error);
  return message;
}

}  // namespace update
