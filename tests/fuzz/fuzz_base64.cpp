// Base64Decoder on arbitrary text: never crashes, never reads out of bounds,
// decodes exactly as the character-by-character rules below say, and a
// standard encoding of what it returns decodes back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "scan/base64_decoder.h"
#include "scan/base64_encoder.h"

namespace {

// The decoding rules one character at a time, as plainly as they read: the
// decoder's faster whole-group path must give the same bytes.
std::string referenceDecode(const std::string& text) {
  auto sextet = [](unsigned char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return c == '=' ? 64 : -1;
  };
  std::string out;
  int group[4];
  int filled = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int v = sextet(static_cast<unsigned char>(text[i]));
    if (v < 0) continue;
    group[filled++] = v;
    if (filled < 4) continue;
    filled = 0;
    int b[4];
    for (int k = 0; k < 4; ++k) b[k] = group[k] == 64 ? 0 : group[k];
    const char bytes[3] = {static_cast<char>((b[0] << 2) | (b[1] >> 4)),
                           static_cast<char>(((b[1] & 15) << 4) | (b[2] >> 2)),
                           static_cast<char>(((b[2] & 3) << 6) | b[3])};
    const bool last = text.size() - i - 1 < 4;
    if (last && group[1] == 64) {
      out += static_cast<char>(b[0] << 2);
      break;
    }
    if (last && group[2] == 64) {
      out.append(bytes, 1);
      break;
    }
    if (last && group[3] == 64) {
      out.append(bytes, 2);
      break;
    }
    out.append(bytes, 3);
  }
  return out.substr(0, out.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::string out = scan::decodeBase64(in);
  if (out != referenceDecode(in)) __builtin_trap();
  if (out.size() > (size / 4) * 3) __builtin_trap();
  if (scan::decodeBase64(scan::encodeBase64(out)) != out) __builtin_trap();
  return 0;
}
