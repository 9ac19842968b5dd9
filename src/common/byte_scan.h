// Byte searches over long texts, sixteen bytes at a step. The C library's
// memchr under Wine (msvcrt) reads one byte at a time, which made the
// database parse spend most of its time looking for line ends.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bytescan {

// The position of the first `c` in `s` at or after `from`, or npos, as
// std::string_view::find(c, from) gives it.
size_t find(std::string_view s, char c, size_t from = 0);
// The same for the first byte that is either `a` or `b`.
size_t findEither(std::string_view s, char a, char b, size_t from = 0);

// How many bytes of `s` are each of three bytes, in one pass.
std::array<size_t, 3> countEach(std::string_view s, std::array<char, 3> bytes);

// True when no byte of `s` is 0x80 or above.
bool isAscii(std::string_view s);

// Finds `a` or `b` again and again in one text, for a walk whose searches
// start at increasing positions (a line at a time): the text is looked at 64
// bytes at a step, each step once, so a short search costs a few
// instructions instead of a call that starts over.
class ForwardFinder {
 public:
  ForwardFinder(std::string_view s, char a, char b) : s_(s), a_(a), b_(b) {}
  // The first position in [from, limit) holding `a` or `b`, or `limit` when
  // none does. `from` is never less than the `from` of the call before, and
  // `limit` at most the text's size.
  size_t next(size_t from, size_t limit) {
    if (from >= limit) return limit;
    size_t block = from & ~size_t{63};
    if (block != block_) load(block);
    uint64_t marks = marks_ & (~uint64_t{0} << (from & 63));
    while (marks == 0) {
      block += 64;
      if (block >= limit) return limit;
      load(block);
      marks = marks_;
    }
    const size_t found = block + static_cast<size_t>(std::countr_zero(marks));
    return found < limit ? found : limit;
  }

 private:
  void load(size_t block);

  std::string_view s_;
  char a_, b_;
  size_t block_ = SIZE_MAX;  // the start of the 64 bytes in marks_
  uint64_t marks_ = 0;       // bit k: byte block_ + k is `a` or `b`
};

}  // namespace bytescan
