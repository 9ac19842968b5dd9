/*
 * Tests HistoryLog, an event history kept in an SQLite file, and the text forms produced by
 * history_format. Events go in through append, which reports success, or record, which reports
 * losses to a handler. newest reads them back by count and offset, newest time first, and among
 * equal times the later-added first. The log tests cover reopening, stamping events that have no
 * time, moving damaged files aside with a note, lock contention under a busy timeout, concurrent
 * writers and an unusable folder. The format tests check tab-separated console lines and CSV
 * quoting.
 */
#include "history/history_log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "history/history_format.h"
#include "support/temp_dir.h"

namespace {

using history::HistoryEvent;
using history::HistoryLog;
using testing_support::TempDir;

// All fields but time and name are fixed, so results are compared by name alone.
HistoryEvent eventAt(int64_t time, std::string name) {
  return HistoryEvent{time, "tvscan.exe", "finding", std::move(name), "C:\\x.exe", "found"};
}

std::vector<std::string> namesOf(const std::vector<HistoryEvent>& events) {
  std::vector<std::string> names;
  for (const HistoryEvent& e : events) names.push_back(e.name);
  return names;
}

TEST(HistoryLog, KeepsEveryFieldAndReadsNewestFirstAcrossReopening) {
  TempDir dir;
  const std::string path = dir.file("history.db");
  {
    HistoryLog log(path);
    ASSERT_TRUE(log.isOpen()) << log.openNote();
    ASSERT_TRUE(log.append(eventAt(100, "old")));
    ASSERT_TRUE(log.append(eventAt(300, "newest")));
    ASSERT_TRUE(log.append(eventAt(200, "middle")));
    ASSERT_TRUE(log.append(eventAt(200, "middle, later")));
    ASSERT_TRUE(log.append({400, "Wardsel.exe", "alert", "악성 \"이름\"", "HKLM\\Run\\값", "blocked"}));
  }
  HistoryLog log(path);
  EXPECT_EQ(log.openNote(), "");
  std::vector<HistoryEvent> events;
  // Asks for up to 10 events; only the five stored come back.
  ASSERT_TRUE(log.newest(10, &events));
  EXPECT_EQ(namesOf(events), (std::vector<std::string>{"악성 \"이름\"", "newest", "middle, later",
                                                        "middle", "old"}));
  const HistoryEvent& alert = events[0];
  EXPECT_EQ(alert.time, 400);
  EXPECT_EQ(alert.program, "Wardsel.exe");
  EXPECT_EQ(alert.event, "alert");
  EXPECT_EQ(alert.location, "HKLM\\Run\\값");
  EXPECT_EQ(alert.outcome, "blocked");

  // The third argument skips the two newest, so count 2 gives the third and fourth: "middle,
  // later" and "middle".
  ASSERT_TRUE(log.newest(2, &events, 2));
  EXPECT_EQ(namesOf(events), (std::vector<std::string>{"middle, later", "middle"}));
}

TEST(HistoryLog, StampsTheTimeOfRecordingWhenTheEventHasNone) {
  TempDir dir;
  HistoryLog log(dir.file("history.db"));
  const int64_t before = std::time(nullptr);
  // A time of 0 is replaced by the time of recording, so the stored value lies between the clock
  // readings taken before and after.
  ASSERT_TRUE(log.append(eventAt(0, "now")));
  std::vector<HistoryEvent> events;
  ASSERT_TRUE(log.newest(1, &events));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_GE(events[0].time, before);
  EXPECT_LE(events[0].time, std::time(nullptr));
}

TEST(HistoryLog, AGarbageFileIsMovedAsideAndANewHistoryStarted) {
  TempDir dir;
  const std::string path = dir.file("history.db");
  // 8192 bytes of 'x' are not a database. Opening keeps the bytes under a name starting
  // "history.db.damaged-", starts a fresh file and says "moved aside" in its note.
  const std::string garbage(8192, 'x');
  testing_support::writeFile(path, garbage);

  HistoryLog log(path);
  ASSERT_TRUE(log.isOpen()) << log.openNote();
  EXPECT_NE(log.openNote().find("moved aside"), std::string::npos) << log.openNote();
  ASSERT_TRUE(log.append(eventAt(1, "after")));

  int asideFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    // Write-ahead-log companions are skipped. Exactly one aside file must exist, holding the
    // garbage unchanged.
    if (name.rfind("history.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos) {
      ++asideFiles;
      EXPECT_EQ(std::filesystem::file_size(entry.path()), garbage.size());
    }
  }
  EXPECT_EQ(asideFiles, 1);
}

// Damage that opening does not look at (pages in the middle of the file) is
// found when the rows are read; the next open checks the whole file and moves
// it aside.
TEST(HistoryLog, DamageFoundInUseIsRepairedAtTheNextOpen) {
  TempDir dir;
  const std::string path = dir.file("history.db");
  {
    HistoryLog log(path);
    // 3000 events make the file larger than 64 KiB, so a 16 KiB overwrite starting a third of the
    // way in hits middle pages rather than the header.
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(log.append(eventAt(i, "event " + std::to_string(i))));
  }
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 64u * 1024);
  std::fill(bytes.begin() + bytes.size() / 3, bytes.begin() + bytes.size() / 3 + 16384, '\xAB');
  testing_support::writeFile(path, bytes);

  {
    HistoryLog log(path);
    EXPECT_EQ(log.openNote(), "") << "opening reads only the newest pages";
    std::vector<HistoryEvent> events;
    std::string why;
    // SIZE_MAX reads every row and so reaches the damaged pages. The read fails, with "malformed"
    // in its reason.
    EXPECT_FALSE(log.newest(SIZE_MAX, &events, 0, &why));
    EXPECT_NE(why.find("malformed"), std::string::npos) << why;
  }
  HistoryLog reopened(path);
  // The failed read leaves the next open to check the whole file. The damaged file is moved aside
  // and appending works on the fresh one; a third open then has nothing to report.
  EXPECT_NE(reopened.openNote().find("moved aside"), std::string::npos) << reopened.openNote();
  EXPECT_TRUE(reopened.append(eventAt(1, "anew")));
  HistoryLog again(path);
  EXPECT_EQ(again.openNote(), "") << "the check mark is gone once the file was checked";
}

// Another writer holding its transaction: the events are lost with a reason,
// only the first of them waits for the busy timeout, and the next event after
// the lock is gone is kept.
TEST(HistoryLog, ALockedDatabaseLosesTheEventWithAReason) {
  TempDir dir;
  const std::string path = dir.file("history.db");
  constexpr int kBusyTimeoutMs = 1500;
  // The second argument is the busy timeout in milliseconds.
  HistoryLog log(path, kBusyTimeoutMs);
  ASSERT_TRUE(log.isOpen());

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // An exclusive transaction on a separate connection blocks every write the log tries.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  std::vector<std::string> losses;
  log.setLossHandler([&](const std::string& why) { losses.push_back(why); });
  const auto started = std::chrono::steady_clock::now();
  // record returns nothing, so each loss reaches the handler. Three losses in under twice the
  // timeout show that only the first waits the full timeout.
  for (int i = 0; i < 3; ++i) log.record(eventAt(1, "lost"));
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(losses.size(), 3u);
  EXPECT_NE(losses[0].find("locked"), std::string::npos) << losses[0];
  EXPECT_LT(waited, std::chrono::milliseconds(2 * kBusyTimeoutMs));

  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // After the other connection commits, recording succeeds without calling the handler. Only
  // "kept" is stored, because the lost events were never written.
  log.record(eventAt(2, "kept"));
  EXPECT_EQ(losses.size(), 3u);
  std::vector<HistoryEvent> events;
  ASSERT_TRUE(log.newest(10, &events));
  EXPECT_EQ(namesOf(events), std::vector<std::string>{"kept"});
}

// Another program creating the history holds the write lock of the new file
// before it is in write-ahead logging: opening waits for it instead of failing
// at once, and both programs' events are kept.
TEST(HistoryLog, OpeningWhileAnotherProgramCreatesTheFileWaitsForIt) {
  TempDir dir;
  const std::string path = dir.file("history.db");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // The other connection takes the write lock of a not-yet-created history. It releases the lock
  // after 200 ms, well inside the 10000 ms timeout the log opens with.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread creator([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  });

  HistoryLog log(path, /*busyTimeoutMs=*/10000);
  creator.join();
  sqlite3_close(other);
  EXPECT_TRUE(log.isOpen()) << log.openNote();
  EXPECT_TRUE(log.append(eventAt(1, "kept")));
}

// Two connections (as two programs have) and two threads on one of them, all
// writing at once: every event is kept exactly once.
TEST(HistoryLog, WritersOnSeveralConnectionsAndThreadsLoseNothing) {
  TempDir dir;
  const std::string path = dir.file("history.db");
  // Two HistoryLog objects on one path are two connections; writers "a" and "b" share the first
  // one.
  HistoryLog first(path), second(path);
  constexpr int kEach = 150;
  auto write = [&](HistoryLog* log, std::string tag) {
    for (int i = 0; i < kEach; ++i) EXPECT_TRUE(log->append(eventAt(1, tag + std::to_string(i))));
  };
  std::vector<std::thread> writers;
  writers.emplace_back(write, &first, "a");
  writers.emplace_back(write, &first, "b");
  writers.emplace_back(write, &second, "c");
  for (std::thread& t : writers) t.join();

  std::vector<HistoryEvent> events;
  ASSERT_TRUE(second.newest(SIZE_MAX, &events));
  std::map<std::string, int> seen;
  for (const HistoryEvent& e : events) ++seen[e.name];
  // 450 events with every name seen exactly once: nothing lost, nothing written twice.
  EXPECT_EQ(events.size(), 3u * kEach);
  for (const char* tag : {"a", "b", "c"})
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[tag + std::to_string(i)], 1) << tag << i;
}

TEST(HistoryLog, AFolderThatDoesNotExistLosesEventsWithoutThrowing) {
  TempDir dir;
  // The folder "missing" is not created. The log stays closed with a note explaining why, append
  // fails with a reason, and newest fails.
  HistoryLog log(dir.file("missing/history.db"));
  EXPECT_FALSE(log.isOpen());
  EXPECT_NE(log.openNote(), "");
  std::string why;
  EXPECT_FALSE(log.append(eventAt(1, "lost"), &why));
  EXPECT_NE(why, "");
  std::vector<HistoryEvent> events;
  EXPECT_FALSE(log.newest(10, &events));
}

TEST(HistoryFormat, ConsoleLineHasSixTabSeparatedFieldsOnOneLine) {
  const HistoryEvent event{0, "tvscan.exe", "finding", "a\tb", "C:\\x\r\ny", "found"};
  const std::string line = history::consoleLine(event);
  // The first 19 characters, the time, are not compared. Tabs and line breaks inside a field
  // become spaces, so "\r\n" turns into two spaces and the line keeps six fields.
  EXPECT_EQ(line.substr(19), "\ttvscan.exe\tfinding\ta b\tC:\\x  y\tfound");
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(HistoryFormat, CsvQuotesWhatASpreadsheetWouldSplitAndDisarmsFormulas) {
  struct Case {
    std::string field;
    std::string written;
  } cases[] = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {" padded", "\" padded\""},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "'+1"},
      {"@SUM", "'@SUM"},
      {"악성코드", "악성코드"},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string csv = history::csvDocument({{0, "p", "e", c.field, "l", "o"}});
    // The document starts with a UTF-8 byte order mark and ends lines with CRLF.
    const std::string header = "\xEF\xBB\xBFtime,program,event,name,location,outcome\r\n";
    ASSERT_EQ(csv.substr(0, header.size()), header);
    const std::string row = csv.substr(header.size());
    // A field is quoted when it holds a comma, a quote or a line break, or starts with a space,
    // and inner quotes are doubled. A field starting with =, + or @ gets a leading apostrophe,
    // placed inside the quotes when quoting is also needed. Empty and non-ASCII fields are written
    // unchanged.
    EXPECT_EQ(row.substr(19), ",p,e," + c.written + ",l,o\r\n") << c.field;
  }
}

}  // namespace
