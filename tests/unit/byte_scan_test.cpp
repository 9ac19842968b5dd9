#include "common/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// The searches step sixteen bytes at a time: every position of the byte
// searched for, before, inside and after a step, with and without a start
// past it, must give what std::string_view gives.
TEST(ByteScan, FindsWhatStringViewFindsAtEveryPositionAndStart) {
  for (size_t length = 0; length <= 40; ++length) {
    for (size_t at = 0; at <= length; ++at) {  // at == length: not present
      std::string s(length, 'a');
      if (at < length) s[at] = '\n';
      if (at + 3 < length) s[at + 3] = '\r';
      const std::string_view v = s;
      for (size_t from = 0; from <= length + 1; ++from) {
        SCOPED_TRACE("length " + std::to_string(length) + " at " + std::to_string(at) + " from " +
                     std::to_string(from));
        EXPECT_EQ(bytescan::find(v, '\n', from), v.find('\n', from));
        EXPECT_EQ(bytescan::find(v, '\r', from), v.find('\r', from));
        EXPECT_EQ(bytescan::findEither(v, '\r', '\n', from), v.find_first_of("\r\n", from));
      }
    }
  }
}

// Counting steps sixteen bytes at a time and sums its lanes every 255 steps:
// lengths around both, every byte counted once.
TEST(ByteScan, CountsEachByteInsideAndAfterTheSteps) {
  for (size_t length : {0, 1, 15, 16, 17, 40, 255 * 16 - 1, 255 * 16, 255 * 16 + 17, 20000}) {
    std::string s;
    for (size_t i = 0; i < length; ++i) s += i % 3 == 0 ? '\n' : i % 7 == 0 ? '\0' : i % 5 == 0 ? '\x8A' : 'a';
    const auto counts = bytescan::countEach(s, {'\n', '\x8A', '\0'});
    EXPECT_EQ(counts[0], static_cast<size_t>(std::count(s.begin(), s.end(), '\n'))) << length;
    EXPECT_EQ(counts[1], static_cast<size_t>(std::count(s.begin(), s.end(), '\x8A'))) << length;
    EXPECT_EQ(counts[2], static_cast<size_t>(std::count(s.begin(), s.end(), '\0'))) << length;
  }
}

TEST(ByteScan, NulAndHighBytes) {
  const std::string withNul("ab\0cd", 5);
  EXPECT_EQ(bytescan::find(withNul, '\0'), 2u);
  EXPECT_EQ(bytescan::find("", '\0'), std::string_view::npos);
  for (size_t length = 0; length <= 40; ++length) {
    std::string s(length, 'z');
    EXPECT_TRUE(bytescan::isAscii(s)) << length;
    for (size_t at = 0; at < length; ++at) {
      s[at] = '\x80';
      EXPECT_FALSE(bytescan::isAscii(s)) << length << " " << at;
      s[at] = '\x7F';
    }
  }
}

// The finder classifies 64 bytes at a step and is asked from increasing
// positions with a limit: every answer must be what a plain search gives,
// for marks before, inside and after a step and limits on either side.
TEST(ByteScan, ForwardFinderAnswersWhatAPlainSearchAnswers) {
  for (size_t length : {0, 1, 15, 63, 64, 65, 127, 128, 129, 300}) {
    for (size_t stride : {1, 5, 16, 63, 64, 70, 200}) {
      std::string s(length, 'a');
      for (size_t i = stride - 1; i < length; i += stride) s[i] = i % 2 ? '\n' : '=';
      const std::string_view v = s;
      for (size_t step : {1, 3, 17, 64, 65}) {
        bytescan::ForwardFinder finder(v, '\n', '=');
        for (size_t from = 0; from <= length; from += step) {
          const size_t limit = std::min(length, from + step + 2);
          const size_t expected = std::min(v.find_first_of("\n=", from), limit);
          ASSERT_EQ(finder.next(from, limit), expected)
              << "length " << length << " stride " << stride << " step " << step << " from " << from;
        }
      }
    }
  }
}
