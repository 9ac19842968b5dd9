// The history database on the real file system, shared with other processes.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/text.h"
#include "history/history_log.h"
#include "history/win32/history_location.h"
#include "platform/win32/system_folders.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace {

using history::HistoryEvent;
using history::HistoryLog;
using testing_support::Program;
using testing_support::TempDir;

// Built once on first use by appending the helper's file name to win32::programFolder(); the
// function-local static keeps the returned reference valid for every later call.
const std::string& writerExe() {
  static const std::string exe = win32::programFolder() + "tv_history_writer.exe";
  return exe;
}

// Wraps a path in double quotes, so a temporary path with blanks stays one argument when the
// helper splits its command line with CommandLineToArgvW.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

TEST(HistoryWin, TwoProcessesWritingAtOnceLoseNothing) {
  TempDir dir;
  const std::string db = dir.file("history.db");  // neither finds it: both may create it
  // There are 300 events per writer, 600 in all, and the helper commits each one in its own
  // transaction, so the two processes take turns on the lock many times.
  constexpr int kEach = 300;
  Program first, second;
  ASSERT_TRUE(first.start(writerExe(), "append " + quoted(db) + " first " + std::to_string(kEach)));
  ASSERT_TRUE(second.start(writerExe(), "append " + quoted(db) + " second " + std::to_string(kEach)));
  // Each exit code must be 0: the helper exits 1 when any of its appends failed, so a lost write
  // shows here as well as in the counts below.
  EXPECT_EQ(first.waitForExit(120000), 0);
  EXPECT_EQ(second.waitForExit(120000), 0);

  HistoryLog log(db);
  std::vector<HistoryEvent> events;
  // SIZE_MAX asks for every event in the database.
  ASSERT_TRUE(log.newest(SIZE_MAX, &events));
  std::map<std::string, int> seen;
  // Counting by name catches duplicates as well as losses: a name stored twice counts 2, and one
  // never stored reads 0 through the map's default below.
  for (const HistoryEvent& e : events) ++seen[e.name];
  EXPECT_EQ(events.size(), 2u * kEach);
  for (const char* tag : {"first", "second"}) {
    for (int i = 0; i < kEach; ++i) {
      const std::string name = std::string(tag) + "-" + std::to_string(i);
      EXPECT_EQ(seen[name], 1) << name;
    }
  }
}

// Another process holds the write lock: an event waits at most the busy
// timeout, is lost with the reason, and the history works again once the
// lock is released.
TEST(HistoryWin, ADatabaseLockedByAnotherProcessLosesTheEventOnly) {
  TempDir dir;
  const std::string db = dir.file("history.db");
  // The 200 ms busy timeout keeps the append made while the helper holds the lock from stalling
  // the test.
  HistoryLog log(db, /*busyTimeoutMs=*/200);
  // This event is stored before the helper starts, so the helper's BEGIN EXCLUSIVE opens a
  // database that already exists.
  ASSERT_TRUE(log.append({1, "torvane.exe", "test", "before", "", ""}));

  Program holder;
  ASSERT_TRUE(holder.start(writerExe(), "hold " + quoted(db) + " " + quoted(dir.file("ready")) + " " +
                                            quoted(dir.file("release"))));
  // The helper creates the ready file only after its exclusive transaction has begun, so once it
  // exists the lock is certainly held (the wait gives up after 30 s).
  ASSERT_TRUE(testing_support::waitFor([&] { return win32::pathExists(dir.file("ready")); }, 30000));

  std::string why;
  // The append must fail, and the reason it fills in must name the lock.
  EXPECT_FALSE(log.append({2, "torvane.exe", "test", "while locked", "", ""}, &why));
  EXPECT_NE(why.find("locked"), std::string::npos) << why;
  std::vector<HistoryEvent> events;
  EXPECT_TRUE(log.newest(10, &events)) << "readers are not blocked by the writer";

  // The helper polls every 20 ms for this file, then commits and closes its connection, which
  // drops the lock.
  testing_support::writeFile(dir.file("release"), "");
  EXPECT_EQ(holder.waitForExit(30000), 0);
  EXPECT_TRUE(log.append({3, "torvane.exe", "test", "after", "", ""}, &why)) << why;
}

// The damaged file is renamed through the wide calls, in a folder whose
// name the ANSI code page cannot hold.
TEST(HistoryWin, AGarbageFileInAUnicodeFolderIsMovedAside) {
  TempDir dir;
  const std::string folder = dir.file("기록 ✓");
  ASSERT_TRUE(CreateDirectoryW(text::widen(folder).c_str(), nullptr));
  const std::string db = folder + "\\history.db";
  testing_support::writeFile(db, std::string(4096, '\x7f'));

  HistoryLog log(db);
  ASSERT_TRUE(log.isOpen()) << log.openNote();
  EXPECT_NE(log.openNote().find("moved aside"), std::string::npos) << log.openNote();
  EXPECT_TRUE(log.append({1, "torvane.exe", "test", "anew", "", ""}));

  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(text::widen(folder + "\\history.db.damaged-*").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  FindClose(find);
}

TEST(HistoryWin, TheHistoryIsKeptInTheMachinesProgramDataFolder) {
  wchar_t programData[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"ProgramData", programData, MAX_PATH), 0u);
  const std::string expected = text::narrow(programData) + "\\Torvane\\history.db";
  EXPECT_TRUE(text::equalsIgnoreCaseAscii(history::historyDatabasePath(), expected))
      << history::historyDatabasePath();
  EXPECT_TRUE(win32::pathExists(text::narrow(programData) + "\\Torvane"));
}

}  // namespace
