/*
 * Checks the update rules as pure functions, with no network involved. It covers reading a version
 * number out of free text and comparing it, and parsing the server's INI-style answer, including
 * hostile answers. It also covers vetting a download's file name, telling whole downloads and
 * usable data files apart, and the three-line signature file with the message it signs. Database
 * version labels are compared part by part. The last test runs InstalledVersions over a fake
 * registry through RegistryStore and checks that the recorded number per file only rises.
 */
#include "update/update_rules.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "fakes/fake_registry.h"
#include "settings/key_layout.h"
#include "settings/registry_store.h"
#include "update/installed_versions.h"

namespace {

using namespace update;

// Each row's text passes through versionNumberText, and the result through versionNumber. "15" has
// no parentheses and is read whole. "(2026.12.10)" stops at the first dot, giving 2026. A leading
// minus is kept, giving -3. Empty, digit-free or empty-parentheses text gives 0.
TEST(VersionRules, NumberTextAndComparison) {
  struct Row {
    const char* version;
    int number;
  };
  const Row rows[] = {
      {"2008-07-10 (12)", 12},
      {"15", 15},
      {"Torvane DB (2026.12.10)", 2026},
      {"(7) and (8)", 7},  // after the first "(", every ")" removed: "7 and (8" -> 7
      {"label ()", 0},
      {"", 0},
      {"no digits", 0},
      {"x (-3)", -3},
  };
  for (const Row& row : rows)
    EXPECT_EQ(versionNumber(versionNumberText(row.version)), row.number) << row.version;
  // An update is offered only when the server's number is strictly above the local one.
  EXPECT_TRUE(isUpdateAvailable(12, 13));
  EXPECT_FALSE(isUpdateAvailable(12, 12));
  EXPECT_FALSE(isUpdateAvailable(13, 12));
  // A missing answer reads as server version 0: up to date.
  EXPECT_FALSE(isUpdateAvailable(versionNumber("5"), parseUpdateAnswer("").serverVersion));
}

TEST(UpdateAnswer, FieldsOfTheAnswer) {
  // Section and key names match whatever their case ([down], url, NAME), and CRLF line ends are
  // accepted. The SHA256 value comes back upper-cased, so "ab12" becomes "AB12".
  const UpdateAnswer answer = parseUpdateAnswer(
      "[DBINFO]\r\nVersion=13\r\n\r\n[down]\r\nurl=http://h/update/up.exe\r\nNAME=up.exe\r\nSHA256=ab12\r\n");
  EXPECT_EQ(answer.serverVersion, 13);
  EXPECT_EQ(answer.url, "http://h/update/up.exe");
  EXPECT_EQ(answer.name, "up.exe");
  EXPECT_EQ(answer.sha256, "AB12");
}

TEST(UpdateAnswer, HostileAnswersGiveEmptyOrBoundedFields) {
  // An error page with no [DBINFO] section yields version 0, which never counts as newer.
  EXPECT_EQ(parseUpdateAnswer("<html>404 Not Found</html>").serverVersion, 0);
  // An overflowing Version is clamped to 2147483647 rather than wrapping to a negative or small
  // value.
  EXPECT_EQ(parseUpdateAnswer("[DBINFO]\nVersion=99999999999999\n").serverVersion, 2147483647);
  const UpdateAnswer longName = parseUpdateAnswer("[DOWN]\nNAME=" + std::string(5000, 'a') + "\n");
  // A 5000-character NAME is cut to 259 characters.
  EXPECT_EQ(longName.name.size(), 259u);
  // The length argument 20 keeps the embedded NUL byte in the string. The Version line before it
  // still parses as 1.
  EXPECT_EQ(parseUpdateAnswer(std::string("[DBINFO]\nVersion=1\0\n", 20)).serverVersion, 1);
}

// The rows refuse empty names, "." and "..", both slash kinds, any colon (drive or stream), and
// wildcards or control bytes. They also refuse a trailing dot or space, and reserved device names
// with or without an extension, even with a space before the dot ("aux .exe"). "COM10" is not
// reserved, and non-ASCII names pass.
TEST(FileNameSafety, OnlyPlainNamesInTheProgramFolder) {
  struct Row {
    const char* name;
    bool safe;
  };
  const Row rows[] = {
      {"torvane_update.exe", true}, {"업데이트.exe", true}, {"a b.exe", true},
      {"", false}, {".", false}, {"..", false}, {"..\\evil.exe", false}, {"sub\\a.exe", false},
      {"sub/a.exe", false}, {"C:evil.exe", false}, {"C:\\Windows\\a.exe", false},
      {"\\\\server\\share\\a.exe", false}, {"a.exe:stream", false}, {"CON", false},
      {"nul.exe", false}, {"Com1.txt", false}, {"LPT9", false}, {"aux .exe", false},
      {"COM10.exe", true}, {"a.exe.", false}, {"a.exe ", false}, {"a*.exe", false},
      {"a\x01.exe", false}, {"torvane.ini", true},
  };
  for (const Row& row : rows) EXPECT_EQ(isSafeFileName(row.name), row.safe) << row.name;
}

// Builds a Download whose fields are set one by one from the arguments, so each row below reads as
// a single call.
Download make(bool transportOk, int status, std::optional<uint64_t> length, bool cutShort, std::string body) {
  Download d;
  d.transportOk = transportOk;
  d.status = status;
  d.contentLength = length;
  d.cutShort = cutShort;
  d.body = std::move(body);
  return d;
}

// A download counts only with transport success, status 200, not cut short, and a non-empty body.
// When a length is announced, the body must match it: 5 bytes against 10 fails. With no length,
// any non-empty body passes.
TEST(Downloads, OnlyAWholeAnswerOf200Counts) {
  const Download whole = make(true, 200, 5, false, "abcde");
  EXPECT_TRUE(isCompleteDownload(whole));
  const Download noLength = make(true, 200, std::nullopt, false, "abc");
  EXPECT_TRUE(isCompleteDownload(noLength));
  const Download bad[] = {
      make(false, 200, 5, false, "abcde"),                // network error
      make(true, 404, 5, false, "abcde"),                 // an error page
      make(true, 500, std::nullopt, false, "x"),          // server error
      make(true, 200, 10, false, "abcde"),                // shorter than announced
      make(true, 200, std::nullopt, true, "abcde"),       // cut by the size limit
      make(true, 200, 0, false, ""),                      // empty
  };
  for (const Download& d : bad) EXPECT_FALSE(isCompleteDownload(d)) << d.status << " " << d.body;
}

// A database needs its [DBINFO] Version and a numeric [TotalCount] Count. An HTML page and text
// without the count section are refused. A killbit list needs only the count section, in CRLF form
// or not; entry lines alone are refused.
TEST(Downloads, DataFilesMustParseWithTheirCounts) {
  EXPECT_TRUE(isUsableDatabase("[DBINFO]\nVersion=x (3)\n[TotalCount]\nCount=0\n"));
  EXPECT_FALSE(isUsableDatabase("<html><body>404</body></html>"));
  EXPECT_FALSE(isUsableDatabase("[DBINFO]\nVersion=x (3)\n"));
  EXPECT_FALSE(isUsableDatabase("[DBINFO]\nVersion=x\n[TotalCount]\nCount=many\n"));
  EXPECT_TRUE(isUsableKillbitList("[TotalCount]\r\nCount=3\r\n"));
  EXPECT_FALSE(isUsableKillbitList("[Torvane1]\nCLSID=a#b\n"));
}

TEST(Signatures, FileForm) {
  // 128 hex digits make the 64-byte signature held in rs. The digits mix lower-case "f" and
  // upper-case "0A", so both sides are compared upper-cased.
  const std::string hex = std::string(64, '0') + std::string(62, 'f') + "0A";
  const std::string good = "name=torvane.ini\nversion=2027\nsignature=" + hex + "\n";
  const auto parsed = parseSignatureFile(good);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->name, "torvane.ini");
  EXPECT_EQ(parsed->version, 2027u);
  EXPECT_EQ(hexUpper(parsed->rs), text::toUpperAscii(hex));
  const auto crlf = parseSignatureFile("name=a\r\nversion=0\r\nsignature=" + hex + "\r\n");
  ASSERT_TRUE(crlf);
  EXPECT_EQ(crlf->name, "a");

  struct Case {
    const char* why;
    std::string text;
  };
  // Only exactly name, version, signature, in that order, each ending in a line end, is accepted.
  // Version is a non-negative decimal of at most nine digits, so ten digits is refused. Signature
  // is exactly 128 hex digits.
  const Case refused[] = {
      {"the old form: the bare digits", hex + "\n"},
      {"no name", "version=1\nsignature=" + hex + "\n"},
      {"empty name", "name=\nversion=1\nsignature=" + hex + "\n"},
      {"lines out of order", "version=1\nname=a\nsignature=" + hex + "\n"},
      {"a line after them", good + "x=1\n"},
      {"no final line end", good.substr(0, good.size() - 1)},
      {"version not a number", "name=a\nversion=-1\nsignature=" + hex + "\n"},
      {"version too long", "name=a\nversion=1234567890\nsignature=" + hex + "\n"},
      {"short signature", "name=a\nversion=1\nsignature=" + hex.substr(2) + "\n"},
      {"not hex", "name=a\nversion=1\nsignature=" + hex.substr(1) + "g\n"},
      {"empty", ""},
  };
  for (const Case& c : refused) EXPECT_FALSE(parseSignatureFile(c.text)) << c.why;
}

TEST(Signatures, TheMessageBindsNameAndVersion) {
  // The message is "name=check.php\n" (15 bytes), then "version=2027\n" (13), then the content
  // bytes unchanged, NUL included: 31 in all. Changing the name or the version changes the
  // message.
  EXPECT_EQ(signedMessage("check.php", 2027, std::string("a\0b", 3)), std::string("name=check.php\nversion=2027\na\0b", 31));
  EXPECT_NE(signedMessage("torvane.ini", 1, "x"), signedMessage("torvane_killbit.ini", 1, "x"));
  EXPECT_NE(signedMessage("torvane.ini", 1, "x"), signedMessage("torvane.ini", 2, "x"));
}

TEST(DatabaseVersions, ComparedPartByPart) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Only the dotted numbers inside the parentheses count, compared numerically part by part, so
  // 12.10 ranks above 12.9 and 2026.2 below 2026.10. Missing parts read as 0, making "(2026)"
  // equal to "(2026.0.0)". Labels outside the parentheses are ignored, and an empty string ranks
  // lowest.
  const Case cases[] = {
      {"Torvane (2026.12.10)", "Torvane (2026.12.10)", 0},
      {"Torvane (2026.12.10)", "Torvane (2027.01.01)", -1},
      {"Torvane (2026.12.10)", "Torvane (2026.12.9)", 1},
      {"Torvane (2026.12.10)", "Local (2026)", 1},
      {"Local (2026)", "Torvane (2026.0.0)", 0},
      {"Torvane (2026.12.10)", "", 1},
      {"x (2026.2)", "y (2026.10)", -1},
  };
  for (const Case& c : cases) {
    const int order = compareDatabaseVersions(c.a, c.b);
    // Only the sign of the result is specified, so it is reduced to -1, 0 or 1 before comparing.
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
  }
}

}  // namespace

namespace {

// An unknown file reads 0. recordInstalled still returns true for a lower number but keeps the
// higher stored value. isRollback is true only for a number strictly below the stored one.
TEST(InstalledVersions, OnlyEverRise) {
  fakes::FakeRegistry registry;
  settings::RegistryStore store(registry);
  update::InstalledVersions versions(store);
  EXPECT_EQ(versions.lastInstalled("torvane.ini"), 0u) << "nothing installed yet";
  EXPECT_FALSE(versions.isRollback("torvane.ini", 0));
  EXPECT_TRUE(versions.recordInstalled("torvane.ini", 2027));
  EXPECT_TRUE(versions.recordInstalled("torvane.ini", 2026));
  EXPECT_EQ(versions.lastInstalled("torvane.ini"), 2027u) << "never lowered";
  EXPECT_TRUE(versions.isRollback("torvane.ini", 2026));
  EXPECT_FALSE(versions.isRollback("torvane.ini", 2027)) << "the same publication again";
  EXPECT_FALSE(versions.isRollback("torvane_killbit.ini", 1)) << "each file keeps its own number";
  // Reads the registry value directly to show the stored DWORD per file name under
  // kInstalledVersionsKey.
  EXPECT_EQ(store.readDword(keys::kRoot, update::kInstalledVersionsKey, "torvane.ini", 0), 2027u);
}

}  // namespace
