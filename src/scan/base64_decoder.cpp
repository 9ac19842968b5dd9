#include "scan/base64_decoder.h"

#include <utility>

#include "common/byte_scan.h"

namespace scan {
namespace {

// 0..63 for the alphabet, 64 for "=", -1 for anything else.
constexpr int kPad = 64;

struct SextetTable {
  signed char value[256];
  constexpr SextetTable() : value() {
    for (int c = 0; c < 256; ++c) value[c] = -1;
    for (int c = 'A'; c <= 'Z'; ++c) value[c] = static_cast<signed char>(c - 'A');
    for (int c = 'a'; c <= 'z'; ++c) value[c] = static_cast<signed char>(c - 'a' + 26);
    for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<signed char>(c - '0' + 52);
    value[static_cast<int>('+')] = 62;
    value[static_cast<int>('/')] = 63;
    value[static_cast<int>('=')] = kPad;
  }
};
constexpr SextetTable kSextets;

int sextet(unsigned char c) { return kSextets.value[c]; }

}  // namespace

void Base64Decoder::decode(std::string_view text) {
  // At most three bytes for every four characters; written in place.
  result_.resize(text.size() / 4 * 3 + 3);
  char* out = result_.data();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  int group[4];
  int filled = 0;
  for (size_t i = 0; i < n;) {
    // Four alphabet characters at a group's start (no "=", nothing skipped)
    // always give three bytes, wherever the group stands.
    if (filled == 0 && n - i >= 4) {
      const int a = sextet(in[i]), b = sextet(in[i + 1]), c = sextet(in[i + 2]), d = sextet(in[i + 3]);
      if (((a | b | c | d) & ~63) == 0) {
        *out++ = static_cast<char>((a << 2) | (b >> 4));
        *out++ = static_cast<char>(((b & 0x0F) << 4) | (c >> 2));
        *out++ = static_cast<char>(((c & 0x03) << 6) | d);
        i += 4;
        continue;
      }
    }
    const int v = sextet(in[i++]);
    if (v < 0) continue;
    group[filled++] = v;
    if (filled < 4) continue;
    filled = 0;

    // "=" inside a group that is not the last one counts as zero bits.
    const auto bits = [&](int k) { return group[k] == kPad ? 0 : group[k]; };
    const auto byte0 = [&] { return static_cast<char>((bits(0) << 2) | (bits(1) >> 4)); };
    const auto byte1 = [&] { return static_cast<char>(((bits(1) & 0x0F) << 4) | (bits(2) >> 2)); };
    const auto byte2 = [&] { return static_cast<char>(((bits(2) & 0x03) << 6) | bits(3)); };

    const size_t following = n - i;
    if (following < 4) {
      if (group[1] == kPad) {
        *out++ = static_cast<char>(bits(0) << 2);
        break;
      }
      if (group[2] == kPad) {
        *out++ = byte0();
        break;
      }
      if (group[3] == kPad) {
        *out++ = byte0();
        *out++ = byte1();
        break;
      }
    }
    *out++ = byte0();
    *out++ = byte1();
    *out++ = byte2();
  }
  result_.resize(static_cast<size_t>(out - result_.data()));
}

std::string_view Base64Decoder::resultView() const {
  const std::string_view all = result_;
  return all.substr(0, bytescan::find(all, '\0'));
}

std::string Base64Decoder::takeResult() {
  const size_t nul = bytescan::find(result_, '\0');
  if (nul != std::string::npos) result_.resize(nul);
  return std::move(result_);
}

std::string decodeBase64(std::string_view text) {
  Base64Decoder decoder;
  decoder.decode(text);
  return decoder.takeResult();
}

}  // namespace scan
