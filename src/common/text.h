// Text conversions and small string helpers shared by every layer.
//
// Inside the programs every text is UTF-8. Windows file and key names may hold
// unpaired UTF-16 surrogates, so the UTF-16 <-> UTF-8 conversions use WTF-8
// (surrogates encoded as three-byte sequences): any name the system hands us
// converts back to exactly the same name.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// UTF-16 (possibly ill-formed) to WTF-8. Never fails.
std::string utf16ToUtf8(std::u16string_view in);
// UTF-8/WTF-8 to UTF-16. Malformed bytes become U+FFFD.
std::u16string utf8ToUtf16(std::string_view in);

#ifdef _WIN32
// The W-API edge: UTF-8 in, wide text out, and back.
std::wstring widen(std::string_view in);
std::string narrow(std::wstring_view in);
#endif

// No byte of 0x80 or above: the same text in CP949 and UTF-8.
bool isAscii(std::string_view s);

// CP949 (Korean Windows ANSI code page) bytes to UTF-8. Bytes that do not form
// a CP949 character (a lone lead byte at the end, for example) are dropped.
std::string cp949ToUtf8(std::string_view in);
// UTF-8 to CP949. Sets *lossless to false when a character has no CP949 form
// (it is written as "?").
std::string utf8ToCp949(std::string_view in, bool* lossless = nullptr);

// Splits at every occurrence of sep; "a##b" gives {"a", "", "b"}, "" gives {""}.
std::vector<std::string> split(std::string_view s, char sep);

// C atoi: optional spaces, optional sign, leading decimal digits; 0 when none.
// Saturates instead of overflowing.
int atoiLike(std::string_view s);

// ASCII-only case mapping (what INI names and MD5 texts need).
std::string toLowerAscii(std::string_view s);
std::string toUpperAscii(std::string_view s);
// Eight bytes with their ASCII capitals made small, all at once: a byte
// below 0x80 whose low seven bits lie in 'A'..'Z' gets 0x20 added.
inline uint64_t foldedAsciiWord(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t low7 = w & (0x7F * kOnes);
  const uint64_t fromA = low7 + (0x80 - 'A') * kOnes;      // high bit: byte >= 'A'
  const uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kOnes;  // high bit: byte > 'Z'
  const uint64_t capitals = (fromA ^ pastZ) & ~w & (0x80 * kOnes);
  return w | capitals >> 2;
}

inline uint64_t wordAt(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// A hash that is the same for texts that equalsIgnoreCaseAscii() finds
// equal; its low bits are as good as its high ones.
uint64_t caseBlindHash(std::string_view s);

// Inline: the database readers ask it of every key and section name.
inline bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  if (n >= 8) {
    // Eight bytes at a step, folded only when they differ; the last step ends
    // at the end, overlapping.
    const auto same = [](uint64_t x, uint64_t y) { return x == y || foldedAsciiWord(x) == foldedAsciiWord(y); };
    for (size_t i = 0; i + 8 < n; i += 8)
      if (!same(wordAt(a.data() + i), wordAt(b.data() + i))) return false;
    return same(wordAt(a.data() + n - 8), wordAt(b.data() + n - 8));
  }
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;  // most names are compared in the case they are written in
    // Otherwise only an ASCII letter against the same letter in the other case.
    const unsigned char lower = x | 0x20;
    if (lower != (y | 0x20) || lower < 'a' || lower > 'z') return false;
  }
  return true;
}

// Text after the last backslash; the whole text when it has none.
std::string_view afterLastBackslash(std::string_view path);

std::string trim(std::string_view s);

}  // namespace text
