// StartupWatcher against the real Run key of HKEY_CURRENT_USER. The test owns
// the values it names (a prefix with its process id) and removes them.
#include "agent/win32/startup_watcher.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>

#include "agent/agent_channel.h"
#include "common/text.h"

namespace {

using namespace std::chrono_literals;

// Each test gets its own watcher on the current user's Run key. The fixture opens that key with
// set rights to write test values and collects the watcher's reports in a list.
class RunKey : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps copies of the test running at the same time from seeing each other's
    // values. TearDown removes exactly the names a, b and c under this prefix.
    prefix = "TvWatchTest" + std::to_string(GetCurrentProcessId()) + "_";
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, text::widen(agent::kStartupKeyPath).c_str(), 0,
                            KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    // The callback drains the queue under the mutex and keeps only reports naming this prefix,
    // because other programs may change values of the shared Run key during the test. Its unsigned
    // argument is unused.
    watcher.emplace(HKEY_CURRENT_USER, agent::kStartupKeyPath, queue, [this](unsigned) {
      std::lock_guard lock(mutex);
      for (const agent::StartupEvent& e : queue.takeAll())
        if (std::string r = agent::reportText(e); r.find(prefix) != std::string::npos) reports.push_back(std::move(r));
      cv.notify_all();
    });
    ASSERT_TRUE(watcher->start());
  }
  void TearDown() override {
    // The watcher is destroyed before the test values are removed and the key is closed.
    watcher.reset();
    // Deleting a name that a test never set simply fails, and that failure is ignored.
    for (const char* n : {"a", "b", "c"}) RegDeleteValueW(key, text::widen(prefix + n).c_str());
    RegCloseKey(key);
  }
  void set(const std::string& name, const std::string& data) {
    const std::wstring d = text::widen(data);
    // The size is in bytes and counts the terminating null: "C:\evil.exe" has 11 characters, so it
    // takes (11 + 1) * 2 = 24 bytes.
    RegSetValueExW(key, text::widen(prefix + name).c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(d.c_str()), static_cast<DWORD>((d.size() + 1) * 2));
  }
  void remove(const std::string& name) { RegDeleteValueW(key, text::widen(prefix + name).c_str()); }
  // Waits until `n` reports arrived (and a little longer, to see extra ones).
  std::vector<std::string> waitForReports(size_t n, bool watchForMore = true) {
    std::unique_lock lock(mutex);
    // Waits up to 5 s for n reports. A timeout returns fewer, and the callers' size assertions
    // catch that.
    cv.wait_for(lock, 5s, [&] { return reports.size() >= n; });
    // The extra 300 ms lets a surplus report show up as a wrong count instead of spilling into the
    // next call.
    if (watchForMore) cv.wait_for(lock, 300ms, [&] { return reports.size() > n; });
    std::vector<std::string> out;
    // Swapping empties reports, so each call sees only what arrived since the previous call.
    out.swap(reports);
    return out;
  }
  // The report text after its time field.
  static std::string withoutTime(const std::string& report, size_t timeAt) {
    // The time field is 20 characters, as in "15/03/2008  14:05:09": 10 for the date, two spaces,
    // then 8 for the time.
    return report.substr(0, timeAt) + report.substr(timeAt + 20);
  }

  // Every report ends with '#' followed by the path of the watched key.
  const std::string marker =
      "#HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  std::string prefix;
  HKEY key = nullptr;
  agent::StartupReportQueue queue;
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::string> reports;
  std::optional<agent::StartupWatcher> watcher;
};

TEST_F(RunKey, AddChangeRemoveEachGiveTheirReport) {
  set("a", "C:\\evil.exe");
  auto r = waitForReports(1);
  ASSERT_EQ(r.size(), 1u);
  // A report for an added value begins with its time, so the time is cut at offset 0.
  EXPECT_EQ(withoutTime(r[0], 0), "@ADD@" + prefix + "a@C:\\evil.exe" + marker);
  EXPECT_EQ(r[0][2], '/');  // "15/03/2008  14:05:09"
  EXPECT_EQ(r[0].substr(10, 2), "  ");

  set("a", "C:\\other.exe");
  r = waitForReports(1);
  ASSERT_EQ(r.size(), 1u);
  // Change and removal reports begin with "\r\n " and put the time after it, hence offset 3.
  EXPECT_EQ(withoutTime(r[0], 3), "\r\n CHANGED: " + prefix + "aC:\\other.exe" + marker);

  remove("a");
  r = waitForReports(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(withoutTime(r[0], 3), "\r\n Errased: " + prefix + "a = C:\\other.exe" + marker);
}

TEST_F(RunKey, TwoAddsAtOnceGiveTwoReports) {
  set("a", "1");
  set("b", "2");
  const auto r = waitForReports(2);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(withoutTime(r[0], 0), "@ADD@" + prefix + "a@1" + marker);
  EXPECT_EQ(withoutTime(r[1], 0), "@ADD@" + prefix + "b@2" + marker);
}

TEST_F(RunKey, AValueReplacedByAnotherIsARemovalAndAnAdd) {
  set("a", "1");
  ASSERT_EQ(waitForReports(1).size(), 1u);
  remove("a");
  set("b", "1");
  auto r = waitForReports(2);
  // Sorting gives a fixed order: the removal report starts with '\r', which sorts before the digit
  // that opens the add report's date.
  std::sort(r.begin(), r.end());  // one pass or two, the two reports arrive
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NE(r[0].find("Errased: " + prefix + "a = 1"), std::string::npos) << r[0];
  EXPECT_NE(r[1].find("@ADD@" + prefix + "b@1"), std::string::npos) << r[1];
}

TEST_F(RunKey, KeepsWatchingPastAHundredChanges) {
  // 110 changes in a row, each waiting only for its own report, show that the watch keeps going
  // past a hundred changes.
  for (int i = 0; i < 110; ++i) {
    set("c", std::to_string(i));
    ASSERT_EQ(waitForReports(1, /*watchForMore=*/false).size(), 1u) << "change " << i;
  }
}

TEST_F(RunKey, StopEndsTheThreadAndReportsItsEnd) {
  std::atomic<bool> ended{false};
  agent::StartupReportQueue q;
  // No change callback is given here. The last argument is called when the watch ends, and the
  // check right after stop expects that call to have happened before stop returned.
  agent::StartupWatcher w(HKEY_LOCAL_MACHINE, agent::kStartupKeyPath, q, {}, [&] { ended = true; });
  ASSERT_TRUE(w.start());
  w.stop();
  EXPECT_TRUE(ended);
}

// A key that is missing when the watch starts, or deleted and made again:
// its values are compared with the last snapshot (empty when there was
// none), so they are new values, not a new baseline.
TEST(RunKeyComingAndGoing, ValuesOfAKeyMadeLaterAreReportedAsAdded) {
  const std::string parent = "Software\\TvWatchTest" + std::to_string(GetCurrentProcessId());
  const std::string path = parent + "\\Run";
  // Removing any leftover tree first makes sure the key is missing when the watch starts.
  RegDeleteTreeW(HKEY_CURRENT_USER, text::widen(parent).c_str());
  agent::StartupReportQueue queue;
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::string> reports;
  agent::StartupWatcher watcher(HKEY_CURRENT_USER, path, queue, [&](unsigned) {
    std::lock_guard lock(mutex);
    // This key belongs to the test alone, so every report is kept.
    for (const agent::StartupEvent& e : queue.takeAll()) reports.push_back(agent::reportText(e));
    cv.notify_all();
  });
  ASSERT_TRUE(watcher.start());
  auto setValue = [&](const char* name) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, text::widen(path).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // The 4 bytes are L"x" with its terminating null.
    RegSetValueExW(key, text::widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
    RegCloseKey(key);
  };
  auto waitForAdd = [&](const std::string& name) {
    std::unique_lock lock(mutex);
    // Waits up to 10 s for an add report naming this value, searching every report gathered so
    // far.
    return cv.wait_for(lock, 10s, [&] {
      for (const std::string& r : reports)
        if (r.find("@ADD@" + name + "@") != std::string::npos) return true;
      return false;
    });
  };
  setValue("first");
  EXPECT_TRUE(waitForAdd("first")) << "a key made after the start";
  // Deletes the Run key itself, not just its value, so "second" is written into a newly made key.
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, text::widen(path).c_str()), ERROR_SUCCESS);
  Sleep(1500);
  setValue("second");
  EXPECT_TRUE(waitForAdd("second")) << "a key deleted and made again";
  watcher.stop();
  RegDeleteTreeW(HKEY_CURRENT_USER, text::widen(parent).c_str());
}

}  // namespace
