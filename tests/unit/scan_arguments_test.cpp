/*
 * Tests parseScanArguments on tables of command lines, checking acceptance and each parsed field,
 * then the console helpers that measure and cut text by display columns. Each failing line must
 * also fill the error text.
 */
#include "cli/scan_arguments.h"

#include <gtest/gtest.h>

#include "cli/console_line.h"

namespace {

// Quarantine commands exclude each other and every scan option except --quiet; a command needing
// an ID fails without one, and the ID is kept as the text given.
TEST(ScanArguments, QuarantineCommands) {
  using Q = cli::ScanArguments::Quarantine;
  struct Case {
    std::vector<std::string> args;
    bool ok;
    Q command;
    const char* id;
  };
  const Case cases[] = {
      {{"--list-quarantine"}, true, Q::List, ""},
      {{"--restore", "12"}, true, Q::Restore, "12"},
      {{"--delete-quarantined", "7", "--quiet"}, true, Q::Delete, "7"},
      {{"--restore"}, false},
      {{"--restore", "1", "--restore", "2"}, false},
      {{"--list-quarantine", "--restore", "1"}, false},
      {{"--restore", "1", "--remedy"}, false},
      {{"--list-quarantine", "--full"}, false},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto got = cli::parseScanArguments(c.args, &error);
    // ASSERT ends the loop at the first mismatch, printing the arguments and the parser's error.
    ASSERT_EQ(got.has_value(), c.ok) << testing::PrintToString(c.args) << " " << error;
    if (!got) continue;
    EXPECT_EQ(got->quarantine, c.command);
    EXPECT_EQ(got->quarantineId.value_or(""), c.id);
  }
  EXPECT_NE(std::string(cli::kScanUsage).find("--restore ID"), std::string::npos);
}

TEST(ScanArguments, Table) {
  // Trailing fields have defaults, so refused cases need only the arguments and false.
  struct Case {
    std::vector<std::string> args;
    bool ok;
    bool full;
    const char* path;
    const char* db;
    bool remedy;
    bool history = false;
    const char* csv = nullptr;
    const char* historyDb = nullptr;
    int threads = 0;
  };
  // Rules shown here: --path needs --full and a non-empty value; --csv belongs to --history, which
  // takes no scan options; --threads must be a plain integer from 1 to 16 and only with --full;
  // any repeated option is refused; --history-db goes with either mode.
  const Case cases[] = {
      {{}, true, false, nullptr, nullptr, false},
      {{"--quick"}, true, false, nullptr, nullptr, false},
      {{"--full", "--path", "D:\\자료", "--db", "x.ini", "--remedy", "--quiet"}, true, true, "D:\\자료",
       "x.ini", true},
      {{"--quick", "--full"}, false},
      {{"--path", "C:\\"}, false},  // a path needs the full scan
      {{"--full", "--path"}, false},
      {{"--full", "--path", ""}, false},
      {{"--db", "a", "--db", "b"}, false},
      {{"-x"}, false},
      {{"--history"}, true, false, nullptr, nullptr, false, true},
      {{"--history", "--csv", "기록.csv"}, true, false, nullptr, nullptr, false, true, "기록.csv"},
      {{"--history", "--history-db", "h.db"}, true, false, nullptr, nullptr, false, true, nullptr, "h.db"},
      {{"--full", "--history-db", "h.db"}, true, true, nullptr, nullptr, false, false, nullptr, "h.db"},
      {{"--csv", "x.csv"}, false},  // the CSV belongs to --history
      {{"--history", "--csv"}, false},
      {{"--history", "--full"}, false},
      {{"--history", "--remedy"}, false},
      {{"--history", "--db", "x.ini"}, false},
      {{"--full", "--threads", "1"}, true, true, nullptr, nullptr, false, false, nullptr, nullptr, 1},
      {{"--full", "--threads", "16"}, true, true, nullptr, nullptr, false, false, nullptr, nullptr, 16},
      {{"--full", "--threads", "0"}, false},
      {{"--full", "--threads", "17"}, false},
      {{"--full", "--threads", "-2"}, false},
      {{"--full", "--threads", "2x"}, false},
      {{"--full", "--threads"}, false},
      {{"--full", "--threads", "2", "--threads", "2"}, false},
      {{"--threads", "2"}, false},  // threads belong to the full scan
  };
  for (const Case& c : cases) {
    std::string error;
    const auto got = cli::parseScanArguments(c.args, &error);
    ASSERT_EQ(got.has_value(), c.ok) << testing::PrintToString(c.args) << " " << error;
    if (!got) {
      // Every refusal must explain itself through the error text.
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(got->full, c.full);
    EXPECT_EQ(got->path.value_or(""), c.path ? c.path : "");
    EXPECT_EQ(got->database.value_or(""), c.db ? c.db : "");
    EXPECT_EQ(got->remedy, c.remedy);
    EXPECT_EQ(got->history, c.history);
    EXPECT_EQ(got->csv.value_or(""), c.csv ? c.csv : "");
    EXPECT_EQ(got->historyDatabase.value_or(""), c.historyDb ? c.historyDb : "");
    EXPECT_EQ(got->threads, c.threads);
  }
}

// Hangul takes two columns and a space one, so "검사 중" is 2+2+1+2 = 7; a limit of 3 keeps only "검"
// since the next character would need 4. The four-byte character takes two columns, so a limit of
// 1 yields an empty string, never a partial byte sequence.
TEST(ConsoleLine, WideCharactersTakeTwoColumns) {
  EXPECT_EQ(cli::displayColumns("abc"), 3);
  EXPECT_EQ(cli::displayColumns("검사 중"), 7);
  EXPECT_EQ(cli::fitColumns("검사 중", 4), "검사");
  EXPECT_EQ(cli::fitColumns("검사 중", 3), "검");
  EXPECT_EQ(cli::fitColumns("abc", 10), "abc");
  EXPECT_EQ(cli::fitColumns("\xF0\x9F\x98\x80x", 2), "\xF0\x9F\x98\x80");
  EXPECT_EQ(cli::fitColumns("\xF0\x9F\x98\x80x", 1), "") << "never half a character";
}

}  // namespace
