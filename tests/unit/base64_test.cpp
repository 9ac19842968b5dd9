#include "scan/base64_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "scan/base64_encoder.h"

namespace {

TEST(Base64Decoder, DecodingRulesTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"QQ==", "A"},
      {"QUI=", "AB"},
      {"QUJD", "ABC"},
      {"QUJDRA", "ABC"},          // a final group of two characters gives nothing
      {"QUJDRA==", "ABCD"},
      {"Q U\tJ\r\nD", "ABC"},      // characters outside the alphabet are skipped
      {"Q*U!J?D", "ABC"},
      {"QUJD\n", "ABC"},           // a complete group near the end, then a newline
      {"QUJDREU=", "ABCDE"},
      {"Q=", ""},                  // incomplete
      {"Q===", "@"},               // second character "=": the first six bits shifted
      {"QUJDREVGR0g=", "ABCDEFGH"},
      {"QUJD*QUJD", "ABCABC"},     // a skipped character between whole groups
      {"QU*JDQUJD", "ABCABC"},     // one inside a group: later groups shift with it
      {"QUJDQUI=", "ABCAB"},       // whole groups, then a padded last group
      {"QUJDQQ==QUJD", "ABCA"},    // a padded group before the last: zero bits, a NUL
  };
  for (const auto& c : cases) EXPECT_EQ(scan::decodeBase64(c.in), c.out) << '"' << c.in << '"';
}

// The rules, one character at a time: skipped characters, groups of four
// (with "="), padding honoured only when fewer than four characters follow
// the group, a text ending at its first NUL.
std::string decodedByTheRules(std::string_view text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int group[4];
  int filled = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t at = alphabet.find(text[i]);
    if (at == std::string::npos && text[i] != '=') continue;
    group[filled++] = at == std::string::npos ? -1 : static_cast<int>(at);
    if (filled < 4) continue;
    filled = 0;
    const size_t following = text.size() - i - 1;
    const int padAt = group[1] < 0 ? 1 : group[2] < 0 ? 2 : group[3] < 0 ? 3 : 4;
    const int bytes = following < 4 && padAt < 4 ? std::max(1, padAt - 1) : 3;
    uint32_t bits = 0;
    for (int v : group) bits = bits << 6 | static_cast<uint32_t>(std::max(v, 0));
    for (int k = 0; k < bytes; ++k) out += static_cast<char>(bits >> (16 - 8 * k));
    if (bytes < 3) break;
  }
  return out.substr(0, out.find('\0'));
}

// Whole groups are decoded several at a step: random texts of alphabet
// characters with a few "=", skipped characters and NUL-making groups, at
// every length around the steps, decode as the rules say, also when one
// decoder object is reused for longer and shorter texts.
TEST(Base64Decoder, DecodesRandomTextsAsTheRulesSay) {
  const std::string common = "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0NTY3ODkrLw";
  const std::string odd[] = {"=", " ", "\n", "*", "\x80", "AAAA", "/+/+"};
  std::mt19937 random(20261213);
  scan::Base64Decoder reused;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const size_t length = random() % 48;
    while (text.size() < length)
      text += random() % 6 == 0 ? odd[random() % std::size(odd)] : std::string(1, common[random() % common.size()]);
    reused.decode(text);
    ASSERT_EQ(reused.resultView(), decodedByTheRules(text)) << '"' << text << '"';
    ASSERT_EQ(scan::decodeBase64(text), decodedByTheRules(text)) << '"' << text << '"';
  }
}

// The result is cut at its first NUL and told ASCII or not in one pass, eight
// bytes at a step: a high byte and a NUL at every place of short and longer
// results, the high byte before or after the NUL.
TEST(Base64Decoder, TellsAsciiUpToTheFirstNul) {
  scan::Base64Decoder decoder;
  for (size_t length = 0; length <= 20; ++length) {
    for (size_t high = 0; high <= length; ++high) {    // high == length: none
      for (size_t nul = 0; nul <= length; ++nul) {     // nul == length: none
        std::string bytes(length, 'a');
        if (high < length) bytes[high] = '\xB0';
        if (nul < length) bytes[nul] = '\0';
        decoder.decode(scan::encodeBase64(bytes));
        const scan::Base64Decoder::Text text = decoder.resultText();
        const std::string kept = bytes.substr(0, bytes.find('\0'));
        ASSERT_EQ(text.bytes, kept) << length << " " << high << " " << nul;
        ASSERT_EQ(text.ascii, kept.find('\xB0') == std::string::npos) << length << " " << high << " " << nul;
      }
    }
  }
}

TEST(Base64Decoder, PaddingCountsOnlyInTheLastGroup) {
  // "QQ==" is followed by four more characters, so it is a full group whose
  // "=" characters carry zero bits: "A", NUL, NUL; the text ends at the NUL.
  EXPECT_EQ(scan::decodeBase64("QQ==QUJD"), "A");
}

TEST(Base64Decoder, DecoderObjectReplacesItsResult) {
  scan::Base64Decoder d;
  d.decode("QUJD");
  d.decode("QQ==");
  EXPECT_EQ(d.resultView(), "A");
}

TEST(Base64Encoder, RoundTripsThroughTheDecoder) {
  for (std::string s : {"", "a", "ab", "abc", "abcd", "\xB9\xD9\xC5\xC1 #1536#", "x\x7f\x80\xff"})
    EXPECT_EQ(scan::decodeBase64(scan::encodeBase64(s)), s);
  EXPECT_EQ(scan::encodeBase64("ABCD"), "QUJDRA==");
}

}  // namespace
