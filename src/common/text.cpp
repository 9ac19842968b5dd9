/*
 * Converts between UTF-16 and UTF-8 by hand, keeping unpaired surrogates in their three-byte form
 * so names convert back unchanged, and supplies small ASCII string helpers. appendUtf8 and
 * decodeUtf8 are the encoding core that utf16ToUtf8 and utf8ToUtf16 build on; on Windows, widen
 * and narrow wrap those for wide-character calls. caseBlindHash folds case with the header's
 * foldedAsciiWord, so names that equalsIgnoreCaseAscii accepts hash alike.
 */
#include "common/text.h"

#include <bit>
#include <climits>

namespace text {
namespace {

// Picks the shortest form for cp: U+00E9 takes two bytes, 0xC3 from its top five bits and 0xA9
// from its low six. Surrogate values take three bytes like any other value below 0x10000.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8/WTF-8 sequence at in[i]; advances i. Returns U+FFFD for
// malformed input (one byte consumed).
char32_t decodeUtf8(std::string_view in, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(in[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // The lead byte's top bits give the length, and min is the lowest value that length may carry,
  // so an overlong form such as C0 80 for zero fails the check below.
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  // A sequence cut off by the end consumes only its lead byte, so each continuation byte after it
  // becomes its own U+FFFD.
  if (i + len > in.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Surrogate values are not rejected, so the three-byte forms that utf16ToUtf8 writes decode back
  // to the same unit.
  if (cp < min || cp > 0x10FFFF) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

}  // namespace

std::string utf16ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
      // A high surrogate followed by a low one joins into one value: D83D DE00 gives 0x10000 +
      // (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    }
    appendUtf8(out, cp);  // a lone surrogate is kept as its WTF-8 form
  }
  return out;
}

std::u16string utf8ToUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    const char32_t cp = decodeUtf8(in, i);
    // Values above U+FFFF split back into a surrogate pair; anything else, a decoded lone
    // surrogate or U+FFFD included, is a single unit.
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

#ifdef _WIN32
std::wstring widen(std::string_view in) {
  const std::u16string u = utf8ToUtf16(in);
  return std::wstring(u.begin(), u.end());
}

std::string narrow(std::wstring_view in) {
  // Views the wide text as char16_t, which holds only where wchar_t is a 16-bit UTF-16 unit, as on
  // Windows.
  return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(in.data()), in.size()));
}
#endif

std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    // A separator at the very end leaves start at s.size(), so the final substr adds the empty
    // last field.
    const size_t pos = s.find(sep, start);
    if (pos == std::string_view::npos) {
      parts.emplace_back(s.substr(start));
      return parts;
    }
    parts.emplace_back(s.substr(start, pos - start));
    start = pos + 1;
  }
}

int atoiLike(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    // Clamping at INT_MAX + 1 rather than INT_MAX lets "-2147483648" reach INT_MIN and keeps long
    // digit runs from overflowing; a positive 2147483648 is cut to INT_MAX below.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

// Eight bytes at a step; the last step overlaps the one before rather than
// reading past the name.
uint64_t caseBlindHash(std::string_view name) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  const char* p = name.data();
  const size_t n = name.size();
  // Starting from the length keeps apart names whose packed words match, such as "a" and "a"
  // followed by a NUL byte.
  uint64_t h = n * kMultiplier;
  const auto mix = [&](uint64_t w) { h = std::rotl((h ^ foldedAsciiWord(w)) * kMultiplier, 29); };
  if (n >= 8) {
    size_t i = 0;
    // The loop stops before the last eight bytes, which the overlapping final read covers: a
    // 12-byte name mixes bytes 0..7, then 4..11.
    for (; i + 8 < n; i += 8) mix(wordAt(p + i));
    mix(wordAt(p + n - 8));
  } else {
    uint64_t w = 0;
    // A name shorter than eight bytes is packed into one word with zero bytes above it; folding
    // leaves zero bytes unchanged.
    for (size_t i = 0; i < n; ++i) w |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    mix(w);
  }
  // Hash tables take the low bits: every bit of the name must reach them.
  h ^= h >> 32;
  h *= kMultiplier;
  return h ^ h >> 29;
}

std::string toLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string toUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string_view afterLastBackslash(std::string_view path) {
  // Only backslashes count as separators; forward slashes stay in the result.
  const size_t pos = path.rfind('\\');
  return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace text
