/*
 * Checks loadDetectionTable, which turns the file items of a definition database into rows of
 * path, middle field and definition name. The expected order is last section first and, within a
 * section, last item first, with the DelUS item left out. Relative paths and the user folder are
 * filled in from the ItemPathContext. The second test bounds how many lookups a huge declared
 * count may cost.
 */
#include "agent/detection_rows.h"

#include <gtest/gtest.h>

#include "db_fixture.h"

namespace {

using dbfixture::b64;

TEST(DetectionRows, EveryFileItemButDelUs) {
  const scan::DefinitionDatabase db{scan::IniFile(
      "[TotalCount]\nCount=2\n"
      "[Torvane1]\nName=" + b64("첫째") + "\nInfo=" + b64("애드웨어") + "\nFileCount=5\n"
      "File1=" + b64("C:\\Documents and Settings\\사용자이름\\바탕 화면\\a.exe#default#바탕화면") + "\n"
      "File2=" + b64("system32\\B.EXE#100#윈도우") + "\n"
      "File3=" + b64("C:\\c.Exe#1#파일") + "\n"
      "File4=" + b64("C:\\d.com#1#파일") + "\n"
      "File5=" + b64("C:\\DelUS.bat#default#파일") + "\n"
      "[Torvane2]\nName=" + b64("둘째") + "\nInfo=" + b64("웜") + "\nFileCount=1\n"
      "File1=" + b64("C:\\e#default#파일") + "\n")};
  scan::ItemPathContext context;
  context.userName = "kim";
  context.windowsFolder = "C:\\WINDOWS\\";
  const agent::DetectionTable rows = agent::loadDetectionTable(db, context);
  ASSERT_EQ(rows.size(), 5u);
  // Torvane2's only item comes first. Its middle field "default" is kept as written.
  EXPECT_EQ(rows.row(0), (agent::DetectionRowView{"C:\\e", "default", "둘째"}));
  EXPECT_EQ(rows.row(1).path, "C:\\d.com");
  // The relative item "system32\\B.EXE" is prefixed with the context's windowsFolder.
  EXPECT_EQ(rows.row(3).path, "C:\\WINDOWS\\system32\\B.EXE");
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_NE(rows.row(i).path, "C:\\DelUS.bat");
}

// A count numbered like a billion walks only the sections the file holds.
TEST(DetectionRows, AHostileCountWalksOnlyWhatTheFileHolds) {
  const scan::DefinitionDatabase db{scan::IniFile(
      "[TotalCount]\nCount=999999999\n[Torvane999999999]\nFileCount=999999999\nFile999999999=" +
      b64("C:\\a.exe#1#파일") + "\n")};
  EXPECT_EQ(agent::loadDetectionTable(db, scan::ItemPathContext{}).size(), 1u);
  // `lookups` counts queries against the database. A bound of 10 shows the loader does not step
  // through numbers up to the declared 999999999.
  EXPECT_LE(db.lookups(), 10u);
}

}  // namespace
