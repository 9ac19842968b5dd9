/*
 * Builds case-insensitive path keys: ASCII text is upper-cased directly, while other text goes
 * through UTF-16 and the platform's upper-case mapping. mayHoldShortName scans for a tilde
 * followed by a digit.
 */
#include "agent/path_key.h"

#include "common/text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <clocale>
#include <cwctype>
#include <locale.h>
#endif

namespace agent {
namespace {

#ifdef _WIN32
void upperCase(std::u16string& units) {
  if (!units.empty())
    CharUpperBuffW(reinterpret_cast<wchar_t*>(units.data()), static_cast<DWORD>(units.size()));
}
#else
void upperCase(std::u16string& units) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  for (char16_t& u : units) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;  // surrogates stay as they are
    const wint_t upper = utf8 ? towupper_l(u, utf8) : std::towupper(u);
    // An upper case beyond one UTF-16 unit is not taken, so each unit stays a single unit.
    if (upper <= 0xFFFF) u = static_cast<char16_t>(upper);
  }
}
#endif

}  // namespace

std::string pathKey(std::string_view path) {
  if (text::isAscii(path)) return text::toUpperAscii(path);
  std::u16string units = text::utf8ToUtf16(path);
  upperCase(units);
  return text::utf16ToUtf8(units);
}

bool mayHoldShortName(std::string_view path) {
  for (size_t at = path.find('~'); at != std::string_view::npos; at = path.find('~', at + 1))
    if (at + 1 < path.size() && path[at + 1] >= '0' && path[at + 1] <= '9') return true;
  return false;
}

}  // namespace agent
