#include "scan/base64_decoder.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "common/text.h"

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

// A group of four characters at once: each character's table gives its
// sextet already in its place among the group's three bytes, as they lie in
// memory in a little-endian word, and anything outside the alphabet ("="
// too) bit 24 instead.
static_assert(std::endian::native == std::endian::little);
struct GroupTables {
  uint32_t at[4][256];
  constexpr GroupTables() : at() {
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 256; ++c) {
        const int v = kSextets.value[c];
        if (v < 0 || v >= 64) {
          at[k][c] = 1u << 24;
          continue;
        }
        const uint32_t bits = static_cast<uint32_t>(v) << (18 - 6 * k);  // first byte highest
        at[k][c] = (bits >> 16 & 0xFF) | (bits & 0xFF00) | (bits & 0xFF) << 16;
      }
  }
};
constexpr GroupTables kGroups;

uint32_t groupBits(const unsigned char* in) {
  return kGroups.at[0][in[0]] | kGroups.at[1][in[1]] | kGroups.at[2][in[2]] | kGroups.at[3][in[3]];
}

}  // namespace

void Base64Decoder::decode(std::string_view text) {
  // At most three bytes for every four characters; written in place, a
  // word at a time, so the buffer has room for a word past the last byte.
  const size_t most = text.size() / 4 * 3 + 3 + 8;
  if (result_.size() < most) result_.resize(most);
  char* out = result_.data();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  int group[4];
  int filled = 0;
  for (size_t i = 0; i < n;) {
    // Alphabet characters at a group's start (no "=", nothing skipped)
    // always give three bytes for four, wherever the group stands: two
    // groups at a step, then one.
    if (filled == 0) {
      while (n - i >= 8) {
        const uint32_t first = groupBits(in + i), second = groupBits(in + i + 4);
        if ((first | second) >> 24) break;
        const uint64_t bytes = first | static_cast<uint64_t>(second) << 24;
        std::memcpy(out, &bytes, 8);
        out += 6;
        i += 8;
      }
      while (n - i >= 4) {
        const uint32_t bits = groupBits(in + i);
        if (bits >> 24) break;
        std::memcpy(out, &bits, 4);
        out += 3;
        i += 4;
      }
      if (i == n) break;
      // The usual end: one group padded with "=" or "==".
      if (n - i == 4) {
        const int a = sextet(in[i]), b = sextet(in[i + 1]), c = sextet(in[i + 2]), d = sextet(in[i + 3]);
        if (((a | b) & ~63) == 0 && d == kPad && (c == kPad || (c & ~63) == 0)) {
          *out++ = static_cast<char>((a << 2) | (b >> 4));
          if (c != kPad) *out++ = static_cast<char>(((b & 0x0F) << 4) | (c >> 2));
          break;
        }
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
  length_ = static_cast<size_t>(out - result_.data());
}

Base64Decoder::Text Base64Decoder::resultText() const {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighBits = 0x8080808080808080ull;
  const char* p = result_.data();
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= length_; i += 8) {
    const uint64_t w = text::wordAt(p + i);
    // The lowest marked byte is the first NUL (a borrow only runs upwards).
    if (const uint64_t nuls = (w - kOnes) & ~w & kHighBits; nuls != 0) {
      const size_t before = static_cast<size_t>(std::countr_zero(nuls)) / 8;
      if (before > 0) high |= w & (~uint64_t{0} >> (64 - 8 * before));
      return {{p, i + before}, (high & kHighBits) == 0};
    }
    high |= w;
  }
  for (; i < length_ && p[i] != '\0'; ++i) high |= static_cast<unsigned char>(p[i]);
  return {{p, i}, (high & kHighBits) == 0};
}

std::string Base64Decoder::takeResult() {
  result_.resize(resultView().size());
  length_ = 0;
  return std::move(result_);
}

std::string decodeBase64(std::string_view text) {
  Base64Decoder decoder;
  decoder.decode(text);
  return decoder.takeResult();
}

}  // namespace scan
