/*
 * Searches and counts bytes in a text, taking sixteen bytes per step with SSE2 when the compiler
 * offers it and finishing the remainder one byte at a time, so both paths give the same answers.
 * find reuses findEither with the same byte passed twice. ForwardFinder::load fills a 64-bit mask
 * for one 64-aligned block, which next() in the header masks and scans; a block is only loaded
 * when the search moves into it.
 */
#include "common/byte_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bytescan {

size_t findEither(std::string_view s, char a, char b, size_t from) {
  if (from >= s.size()) return std::string_view::npos;
  const char* const begin = s.data();
  const char* p = begin + from;
  const char* const end = begin + s.size();
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(a), second = _mm_set1_epi8(b);
  for (; end - p >= 16; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i equal = _mm_or_si128(_mm_cmpeq_epi8(block, first), _mm_cmpeq_epi8(block, second));
    const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(equal));
    // Bit k of hits is set when byte p + k matched, so the lowest set bit is the first match: hits
    // 0b1000 gives (p - begin) + 3.
    if (hits != 0) return static_cast<size_t>(p - begin) + static_cast<size_t>(std::countr_zero(hits));
  }
#endif
  // Finishes the tail shorter than sixteen bytes, or the whole text when SSE2 is absent.
  for (; p < end; ++p)
    if (*p == a || *p == b) return static_cast<size_t>(p - begin);
  return std::string_view::npos;
}

size_t find(std::string_view s, char c, size_t from) { return findEither(s, c, c, from); }

std::array<size_t, 3> countEach(std::string_view s, std::array<char, 3> bytes) {
  const char* p = s.data();
  const char* const end = p + s.size();
  std::array<size_t, 3> counts{};
#if defined(__SSE2__)
  // Each byte lane counts its hits (a hit compares as -1) for up to 255
  // steps; then the lanes are summed.
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_set1_epi8(bytes[0]), b = _mm_set1_epi8(bytes[1]), c = _mm_set1_epi8(bytes[2]);
  const auto sum = [&](__m128i lanes) {
    // Summing against zero adds each half's eight byte counts into 16-bit words 0 and 4; each sum
    // is at most 8 × 255 = 2040, so those two words alone hold it.
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    return static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
  };
  while (end - p >= 16) {
    __m128i hitsA = zero, hitsB = zero, hitsC = zero;
    // A 256th hit would wrap a byte lane back to zero, so the lanes are summed and restarted
    // before that.
    for (int step = 0; step < 255 && end - p >= 16; ++step, p += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      hitsA = _mm_sub_epi8(hitsA, _mm_cmpeq_epi8(block, a));
      hitsB = _mm_sub_epi8(hitsB, _mm_cmpeq_epi8(block, b));
      hitsC = _mm_sub_epi8(hitsC, _mm_cmpeq_epi8(block, c));
    }
    counts[0] += sum(hitsA);
    counts[1] += sum(hitsB);
    counts[2] += sum(hitsC);
  }
#endif
  for (; p < end; ++p)
    for (size_t k = 0; k < 3; ++k) counts[k] += *p == bytes[k];
  return counts;
}

bool isAscii(std::string_view s) {
  const char* p = s.data();
  const char* const end = p + s.size();
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16)
    if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) != 0) return false;
#endif
  for (; p < end; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  return true;
}

void ForwardFinder::load(size_t block) {
  block_ = block;
  const char* p = s_.data() + block;
  // Only the text's final block is shorter than 64 bytes; next() never loads a block at or past
  // the end, since it returns once block reaches limit.
  const size_t inside = std::min<size_t>(64, s_.size() - block);
#if defined(__SSE2__)
  if (inside == 64) {
    const __m128i first = _mm_set1_epi8(a_), second = _mm_set1_epi8(b_);
    const auto marksOf = [&](const char* at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i equal = _mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second));
      return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(equal)));
    };
    // Each sixteen-bit mask is shifted to its place, so bit k stands for byte block + k.
    marks_ = marksOf(p) | marksOf(p + 16) << 16 | marksOf(p + 32) << 32 | marksOf(p + 48) << 48;
    return;
  }
#endif
  // In a short final block the bits at and past inside stay clear, so no mark lies beyond the
  // text.
  uint64_t marks = 0;
  for (size_t k = 0; k < inside; ++k)
    if (p[k] == a_ || p[k] == b_) marks |= uint64_t{1} << k;
  marks_ = marks;
}

}  // namespace bytescan
