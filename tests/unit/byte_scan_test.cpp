#include "common/byte_scan.h"

#include <gtest/gtest.h>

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
