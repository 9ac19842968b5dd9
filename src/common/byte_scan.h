// Byte searches over long texts, sixteen bytes at a step. The C library's
// memchr under Wine (msvcrt) reads one byte at a time, which made the
// database parse spend most of its time looking for line ends.
#pragma once

#include <array>
#include <cstddef>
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

}  // namespace bytescan
