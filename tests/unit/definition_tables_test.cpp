#include "scan/definition_tables.h"

#include <gtest/gtest.h>

#include <memory>

#include "db_fixture.h"

namespace {

using dbfixture::b64;

scan::ItemPathContext context() {
  scan::ItemPathContext c;
  c.userName = "kim";
  c.windowsFolder = "C:\\WINDOWS\\";
  return c;
}

const scan::DefinitionDatabase& database() {
  static const scan::DefinitionDatabase db{scan::IniFile(
      "[TotalCount]\nCount=2\n[TotalCountMD5]\nCount=2\n"
      "[Torvane1]\nName=" + b64("첫째") + "\nInfo=" + b64("애드웨어") + "\nFileCount=5\n"
      "File1=" + b64("C:\\Documents and Settings\\사용자이름\\바탕 화면\\a.exe#default#바탕화면") + "\n"
      "File2=" + b64("system32\\B.EXE#100#윈도우") + "\n"
      "File3=" + b64("C:\\c.Exe#1#파일") + "\n"
      "File4=" + b64("C:\\d.com#1#파일") + "\n"
      "File5=" + b64("C:\\DelUS.bat#default#파일") + "\n"
      "[Torvane2]\nName=" + b64("둘째") + "\nInfo=" + b64("웜") + "\nFileCount=1\n"
      "File1=" + b64("C:\\e#default#파일") + "\n"
      "[TorvaneMD51]\nName=" + b64("해시1") + "\nInfo=" + b64("종류1") + "\nFileCount=2\n"
      "File1=" + b64("x.exe#10#AAAA") + "\nFile2=" + b64("y.exe#20#BBBB") + "\n"
      "[TorvaneMD52]\nName=" + b64("해시2") + "\nInfo=" + b64("종류2") + "\nFileCount=1\n"
      "File1=" + b64("z.exe#30#CCCC") + "\n")};
  return db;
}

TEST(ProcessDefinitions, OnlyExeAndEXENewestFirst) {
  const auto rows = scan::loadProcessDefinitions(database(), context(), nullptr);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].copy(), (scan::ProcessDefinitionRow{"B.EXE", "첫째", "C:\\WINDOWS\\system32\\B.EXE",
                                                 "애드웨어", "윈도우"}));
  EXPECT_EQ(rows[1].path, "C:\\Documents and Settings\\kim\\바탕 화면\\a.exe");
  EXPECT_EQ(rows[1].fileName, "a.exe");
}

TEST(ProcessDefinitions, ExtensionTable) {
  struct Case {
    const char* name;
    bool process;
  } cases[] = {{"a.exe", true}, {"a.EXE", true}, {"a.Exe", false}, {"a.com", false},
               {"exe", true},   {"a.tar.exe", true}, {"a.exe.txt", false}};
  for (const auto& c : cases) EXPECT_EQ(scan::isProcessFileName(c.name), c.process) << c.name;
}

TEST(DigestDefinitions, EveryItemNewestFirst) {
  std::vector<std::string> seen;
  const auto rows = scan::loadDigestDefinitions(database(), nullptr,
                                                [&](const scan::DigestRowView& r) { seen.emplace_back(r.fileName); });
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].copy(), (scan::DigestRow{"z.exe", "해시2", "종류2", "CCCC", "30"}));
  EXPECT_EQ(rows[2].fileName, "x.exe");
  EXPECT_EQ(seen, (std::vector<std::string>{"x.exe", "y.exe", "z.exe"})) << "reading order";
}

// The table reads each digest section in one walk over its keys; it must
// take the keys a lookup of each takes: any ASCII case, the first of a name,
// numbers in ascending order up to the count wherever the count stands, and
// no number written with a leading zero.
TEST(DigestDefinitions, KeysAsLookupsFindThem) {
  const scan::DefinitionDatabase db{scan::IniFile(
      "[TotalCountMD5]\nCount=1\n[TorvaneMD51]\n"
      "file3=" + b64("c.exe#3#CC") + "\nFILE1=" + b64("a.exe#1#AA") + "\nname=" + b64("첫 이름") +
      "\nFile1=" + b64("again.exe#1#A2") + "\nFile02=" + b64("zero.exe#2#B0") + "\nNAME=" + b64("둘째 이름") +
      "\nFile2=" + b64("b.exe#2#BB") + "\nFile4=" + b64("d.exe#4#DD") + "\nINFO=" + b64("종류") +
      "\nFile5=" + b64("short#5") + "\nFile6=" + b64("past.exe#6#FF") + "\nfilecount=5\nFileCount=6\n")};
  const std::vector<scan::DigestRow> expected = {
      {"d.exe", "첫 이름", "종류", "DD", "4"},
      {"c.exe", "첫 이름", "종류", "CC", "3"},
      {"b.exe", "첫 이름", "종류", "BB", "2"},
      {"a.exe", "첫 이름", "종류", "AA", "1"},
  };
  EXPECT_EQ(scan::loadDigestDefinitions(db, nullptr).copies(), expected);
  // The same as reading the definition key by key.
  const scan::DigestDefinition one = db.digestDefinition(1);
  EXPECT_EQ(one.shortRecords, 1) << "File5 has two fields";
  std::vector<scan::DigestRow> byLookup;
  for (const scan::DigestItem& item : one.items)
    byLookup.insert(byLookup.begin(), {item.fileName, one.name, one.info, item.digest, item.size});
  EXPECT_EQ(byLookup, expected);
}

// The tables keep their own texts: the window lets the database go once its
// tables are built, and a table may be moved after it is made. Under the
// address sanitizer a row that still pointed into the database would fail.
TEST(Loaders, TablesOutliveTheDatabaseTheyWereReadFrom) {
  scan::ProcessTable processes;
  scan::DigestTable digests;
  {
    const auto db = std::make_unique<scan::DefinitionDatabase>(scan::IniFile(
        "[TotalCount]\nCount=1\n[TotalCountMD5]\nCount=1\n"
        "[Torvane1]\nName=" + b64("첫째") + "\nInfo=" + b64("애드웨어") + "\nFileCount=1\n"
        "File1=" + b64("system32\\B.EXE#100#윈도우") + "\n"
        "[TorvaneMD51]\nName=" + b64("해시1") + "\nInfo=" + b64("종류1") + "\nFileCount=1\n"
        "File1=" + b64("x.exe#10#AAAA") + "\n"));
    processes = scan::loadProcessDefinitions(*db, context(), nullptr);
    digests = scan::loadDigestDefinitions(*db, nullptr);
  }
  const scan::ProcessTable movedProcesses = std::move(processes);
  const scan::DigestTable movedDigests = std::move(digests);
  ASSERT_EQ(movedProcesses.size(), 1u);
  EXPECT_EQ(movedProcesses[0].copy(), (scan::ProcessDefinitionRow{"B.EXE", "첫째", "C:\\WINDOWS\\system32\\B.EXE",
                                                                  "애드웨어", "윈도우"}));
  ASSERT_EQ(movedDigests.size(), 1u);
  EXPECT_EQ(movedDigests[0].copy(), (scan::DigestRow{"x.exe", "해시1", "종류1", "AAAA", "10"}));
}

TEST(Loaders, StopRequestEndsEarlyAndClearsBusy) {
  WorkFlags flags;
  flags.busy = 1;
  flags.stopRequest = 1;
  EXPECT_TRUE(scan::loadProcessDefinitions(database(), context(), &flags).empty());
  EXPECT_EQ(flags.busy.load(), 0);
  flags.busy = 1;
  EXPECT_TRUE(scan::loadDigestDefinitions(database(), &flags).empty());
  EXPECT_EQ(flags.busy.load(), 0);
}

}  // namespace

namespace {

// Counts that do not fit the file: a negative one reads as nothing, a huge
// one gives the rows that are there (and no huge allocation).
TEST(DigestDefinitions, HostileCounts) {
  const std::string item = dbfixture::b64("a.exe#1#44d88612fea8a8f36de82e1278abb02f");
  for (const char* count : {"-1", "2000000000"}) {
    const scan::DefinitionDatabase db{scan::IniFile(
        std::string("[TotalCountMD5]\nCount=") + count + "\n[TorvaneMD51]\nFileCount=1\nFile1=" + item + "\n")};
    EXPECT_EQ(scan::loadDigestDefinitions(db, nullptr).size(), count[0] == '-' ? 0u : 1u) << count;
  }
}

}  // namespace
