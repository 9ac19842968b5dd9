// The signature check against the platform's own cryptography (CNG under
// Wine): a file that server/sign signed with the test key (through the
// OpenSSL library) verifies under its own name; changed bytes, another
// name, another publication number, a changed or missing signature and
// another key do not.
#include "update/win32/signature_check.h"
#include "update/win32/signed_download.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "update/update_rules.h"

namespace {

// The public key of a key pair made only for this test.
constexpr update::PublicKey kOtherKey = {
    0xab, 0x1d, 0x3c, 0xb5, 0x9c, 0xde, 0x43, 0xea,
    0x6e, 0xe3, 0x79, 0x7b, 0xe3, 0x7e, 0x11, 0xb1,
    0x60, 0x75, 0x78, 0xfa, 0xbe, 0xff, 0x49, 0x29,
    0x4e, 0xa9, 0x6c, 0xaa, 0xff, 0x9a, 0x55, 0xeb,
    0x02, 0xb6, 0x3d, 0x86, 0xbc, 0xdf, 0x34, 0x8a,
    0x05, 0x4e, 0x7b, 0x1f, 0xb6, 0x22, 0x99, 0x3d,
    0x6f, 0xec, 0x23, 0x37, 0xc7, 0x3f, 0x6f, 0x3d,
    0x15, 0xb2, 0xb5, 0xe4, 0xec, 0xb6, 0xd0, 0x5e
};

// Reads a fixture file whole as bytes, from the tree named by TORVANE_SOURCE_DIR or else from the
// current folder. A file that cannot be opened gives an empty string, which the tests assert
// against.
std::string fixture(const std::string& name) {
  const char* source = std::getenv("TORVANE_SOURCE_DIR");
  std::string path = std::string(source ? source : ".") + "/tests/fixtures/signature/" + name;
  // Under Wine an absolute Unix path is reached through the Z: drive, so "/src/tests/..." becomes
  // "Z:/src/tests/...".
  if (path.front() == '/') path = "Z:" + path;
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(SignatureCheck, MadeByTheLibraryVerifiesOnlyForItsBytesAndName) {
  using update::Fetch;
  const std::string data = fixture("check.php");
  const std::string signature = fixture("check.php.sig");
  ASSERT_FALSE(data.empty());
  ASSERT_FALSE(signature.empty());
  const update::PublicKey& key = update::updatePublicKey();
  uint32_t version = 0;
  // On Good, the publication number read from the signature file is written to version, and the
  // fixture's number is 2027.
  EXPECT_EQ(update::checkSignature("check.php", data, signature, key, &version), Fetch::Good);
  EXPECT_EQ(version, 2027u);

  std::string changedData = data;
  // Turns the first "13" in the data into "93", so exactly one byte changes.
  changedData[changedData.find("13")] = '9';
  std::string renamed = signature;
  // Puts another name in place of the 9 characters of "check.php", so the name the signature text
  // claims no longer matches.
  renamed.replace(renamed.find("check.php"), 9, "torvane.ini");
  std::string olderVersion = signature;
  olderVersion.replace(olderVersion.find("2027"), 4, "2026");
  std::string changedSignature = signature;
  // Flips the character 10 places into the value after "signature=" between '0' and '1'. The
  // signature text keeps its form but not its value.
  char& digit = changedSignature[changedSignature.find("signature=") + 20];
  digit = digit == '0' ? '1' : '0';
  struct Case {
    const char* why;
    std::string name, bytes, signatureText;
    update::PublicKey key;
    Fetch verdict;
  };
  const Case cases[] = {
      {"other bytes", "check.php", changedData, signature, key, Fetch::BadSignature},
      {"served under another name", "torvane.ini", data, signature, key, Fetch::BadSignature},
      {"a signature file claiming another name", "torvane.ini", data, renamed, key, Fetch::BadSignature},
      {"another publication number", "check.php", data, olderVersion, key, Fetch::BadSignature},
      {"a changed signature", "check.php", data, changedSignature, key, Fetch::BadSignature},
      {"no signature", "check.php", data, "", key, Fetch::Unsigned},
      {"another key", "check.php", data, signature, kOtherKey, Fetch::BadSignature},
  };
  // Each case changes one thing from the good call above. The version out-parameter is passed but
  // not checked here.
  for (const Case& c : cases)
    EXPECT_EQ(update::checkSignature(c.name, c.bytes, c.signatureText, c.key, &version), c.verdict) << c.why;
}

TEST(SignatureCheck, ZerosNeverVerify) {
  // A 64-byte signature of zero bytes and an empty signature must both be refused under the update
  // key.
  EXPECT_FALSE(update::verifySignature("x", std::string(64, '\0'), update::updatePublicKey()));
  EXPECT_FALSE(update::verifySignature("x", "", update::updatePublicKey()));
}

TEST(SignatureCheck, Sha256OfKnownTexts) {
  // The expected values are the standard SHA-256 digests of the empty text and of "abc", so this
  // also checks that hexUpper writes uppercase digits.
  EXPECT_EQ(update::hexUpper(update::sha256("")),
            "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
  EXPECT_EQ(update::hexUpper(update::sha256("abc")),
            "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

}  // namespace
