// The real torvane.exe as a process against the real product web server
// (server/serve, started by with_server.sh): data files fetched at start,
// the update check with its signed answer and program, refused tampering,
// the options that start the agent and write the start-up entry, the
// server notice and the counters, and a server that is down or silent.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "common/file_io.h"
#include "common/text.h"
#include "history/win32/history_location.h"
#include "platform/win32/win32_registry.h"
#include "settings/key_layout.h"
#include "settings/win32/logon_task.h"
#include "settings/registry_store.h"
#include "support/history_lookup.h"
#include "support/main_window_stand_in.h"
#include "support/program.h"
#include "support/remote_window.h"
#include "support/screenshot.h"
#include "support/temp_dir.h"
#include "update/installed_versions.h"

namespace {

using testing_support::remoteText;
using testing_support::Program;
using testing_support::waitFor;
using testing_support::windowOf;
using testing_support::windowsPathOfHostPath;
using testing_support::environment;
using testing_support::readFile;

constexpr wchar_t kTitle[] = L"Torvane AntiVirus 2008™";
constexpr wchar_t kAgentTitle[] = L"Torvane RealTime System™";
constexpr char kAsk[] = "새로운 버전이 발견되었습니다. 업데이트 하시겠습니까?";
constexpr char kUpToDate[] = "현재 사용하는 버전이 최신 버전입니다.";
constexpr char kDone[] = "업데이트가 완료 되었습니다.";
constexpr char kRefused[] = "업데이트 파일을 확인할 수 없습니다. 서명 또는 파일이 올바르지 않아 업데이트를 중단합니다.";
constexpr char kLocalDatabase[] =
    "[DBINFO]\r\nVersion=Local (2026)\r\nInfo=update : 2026-01-01\r\n\r\n[TotalCount]\r\nCount=0\r\n";

std::wstring w(const std::string& s) { return text::widen(s); }

bool exists(const std::string& path) { return GetFileAttributesW(w(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The visible 300 × 225 pop-up owned by the main window.
HWND findNoticePopup(HWND owner) {
  struct Search {
    HWND owner;
    HWND found = nullptr;
  } search{owner};
  EnumWindows(
      [](HWND candidate, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        RECT r;
        if (GetWindow(candidate, GW_OWNER) == s->owner && IsWindowVisible(candidate) &&
            GetWindowRect(candidate, &r) && r.right - r.left == 300 && r.bottom - r.top == 225) {
          s->found = candidate;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A message box owned by the window (not the notice pop-up).
HWND waitForMessageBox(HWND owner, DWORD ms) {
  HWND box = nullptr;
  waitFor(
      [&] {
        box = testing_support::findOwnedWindow(owner);
        return box && GetDlgItem(box, 0xFFFF);
      },
      ms);
  return box && GetDlgItem(box, 0xFFFF) ? box : nullptr;
}

class UpdateProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = environment("TORVANE_TEST_SERVER");
    ASSERT_FALSE(server_.empty()) << "run through with_server.sh";
    www_ = windowsPathOfHostPath(environment("TORVANE_TEST_WWW")) + "\\";
    variants_ = windowsPathOfHostPath(environment("TORVANE_TEST_VARIANTS")) + "\\";
    faults_ = windowsPathOfHostPath(environment("TORVANE_TEST_FAULTS"));
    counts_ = windowsPathOfHostPath(environment("TORVANE_TEST_COUNTS"));
    programExe_ = folder_.file("torvane.exe");
    ASSERT_TRUE(CopyFileW(w(windowsPathOfHostPath(environment("TORVANE_EXE"))).c_str(), w(programExe_).c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(w(windowsPathOfHostPath(environment("WARDSEL_EXE"))).c_str(), w(folder_.file("Wardsel.exe")).c_str(),
                          FALSE));
    for (const char* name : {"check.php", "check.php.sig", "torvane.ini", "torvane.ini.sig",
                             "torvane_killbit.ini.sig", "torvane_update.exe"})
      originals_[name] = readFile(www_ + "update\\" + name);
    // Options of a quiet start: no agent, no notice poll, the update asked.
    setOption(keys::value::kRealTime, "0");
    setOption(keys::value::kRealTimeMsg, "0");
    setOption(keys::value::kAutoUpdate, "0");
    setOption(keys::value::kAutoRun, "0");
    setOption("ServerUrl", server_.c_str());
    store_.deleteValue(keys::kRoot, keys::kMain, keys::value::kMessage);
    store_.deleteKey(keys::kRoot, update::kInstalledVersionsKey, true);
    setFaults("{}");
  }
  void TearDown() override {
    for (const auto& [name, bytes] : originals_) testing_support::writeFile(www_ + "update\\" + name, bytes);
    setFaults("{}");
    for (const char* name : {"ServerUrl", keys::value::kRealTime, keys::value::kRealTimeMsg, keys::value::kAutoUpdate,
                             keys::value::kAutoRun, keys::value::kMessage, keys::value::kHwnd})
      store_.deleteValue(keys::kRoot, keys::kMain, name);
    store_.deleteValue(platform::RootKey::CurrentUser, keys::kRun, keys::kRunEntryName);
    store_.deleteKey(keys::kRoot, update::kInstalledVersionsKey, true);
  }
  void setOption(const char* name, const char* value) { store_.writeString(keys::kRoot, keys::kMain, name, value); }
  void setFaults(const std::string& json) { testing_support::writeFile(faults_, json); }
  void serve(const std::string& name, const std::string& bytes) {
    testing_support::writeFile(www_ + "update\\" + name, bytes);
  }
  void writeLocalFiles() {
    testing_support::writeFile(folder_.file("torvane.ini"), kLocalDatabase);
    testing_support::writeFile(folder_.file("torvane_killbit.ini"), "[TotalCount]\r\nCount=0\r\n");
  }
  // The window once it waits for input: the other pages' controls and the
  // options are set up after its first paint.
  HWND start(Program& program) {
    EXPECT_TRUE(program.start(programExe_, ""));
    HWND window = nullptr;
    EXPECT_TRUE(waitFor([&] { return (window = windowOf(program.id(), kTitle)) != nullptr; }, 30000));
    EXPECT_TRUE(program.waitForInputIdle(30000));
    return window;
  }
  // The text of the next message box of the window, answered with `answer`.
  std::string answerNextBox(HWND window, int answer, DWORD ms = 30000) {
    HWND box = waitForMessageBox(window, ms);
    if (!box) return "(no message box)";
    Sleep(100);
    const std::string message = remoteText(GetDlgItem(box, 0xFFFF));
    PostMessageW(box, WM_COMMAND, answer, 0);
    waitFor([&] { return !IsWindow(box); }, 10000);
    return message;
  }
  void exitThroughTray(Program& program, HWND window) {
    PostMessageW(window, WM_COMMAND, 32776, 0);
    EXPECT_EQ(program.waitForExit(20000), 0);
  }
  int count(const std::string& path) {
    const std::string counts = readFile(counts_);
    const size_t at = counts.find("\"" + path + "\": ");
    return at == std::string::npos ? 0 : std::atoi(counts.c_str() + at + path.size() + 4);
  }
  bool responsive(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) != 0;
  }

  // The outcome of torvane.exe's last update check in the machine's history,
  // with the server's answer as its place.
  std::string lastUpdateOutcome() const {
    const auto e = testing_support::newestEvent(history::historyDatabasePath(), "torvane.exe", "update");
    if (!e) return "(none)";
    return e->location == server_ + "/update/check.php" ? e->outcome : "(at " + e->location + ")";
  }

  testing_support::TempDir folder_;
  std::string server_, www_, variants_, faults_, counts_, programExe_;
  std::map<std::string, std::string> originals_;
  win32::Win32Registry registry_;
  settings::RegistryStore store_{registry_};
};

TEST_F(UpdateProgram, MissingDataFilesAreFetchedAtStart) {
  testing_support::writeFile(folder_.file("torvane.ini"), kLocalDatabase);  // only the ActiveX list is missing
  Program program;
  HWND window = start(program);
  ASSERT_NE(window, nullptr);
  // The start-up check reads the database once the files are in.
  EXPECT_EQ(answerNextBox(window, IDNO), kAsk) << "the start-up check asks (AutoUpdate off)";
  EXPECT_EQ(readFile(folder_.file("torvane.ini")), originals_["torvane.ini"]) << "both files are fetched";
  EXPECT_EQ(readFile(folder_.file("torvane_killbit.ini")), readFile(www_ + "update\\torvane_killbit.ini"));
  exitThroughTray(program, window);
  for (const char* file : {"torvane.ini", "torvane_killbit.ini"})
    EXPECT_TRUE(testing_support::historyHolds(history::historyDatabasePath(),
                                              {0, "torvane.exe", "data-file", file, folder_.file(file), "replaced"}))
        << file;
}

TEST_F(UpdateProgram, BrokenOrTamperedDatabaseDownloadsKeepTheOldFile) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"cut short", [&] { setFaults("{\"/update/torvane.ini\": \"cut-short\"}"); }},
      {"status 500", [&] { setFaults("{\"/update/torvane.ini\": \"status-500\"}"); }},
      {"tampered", [&] { serve("torvane.ini", originals_["torvane.ini"] + "\r\n[Evil]\r\nx=1\r\n"); }},
      {"unsigned", [&] { DeleteFileW(w(www_ + "update\\torvane.ini.sig").c_str()); }},
  };
  for (const Case& c : cases) {
    testing_support::writeFile(folder_.file("torvane.ini"), kLocalDatabase);
    DeleteFileW(w(folder_.file("torvane_killbit.ini")).c_str());
    c.arrange();
    Program program;
    HWND window = start(program);
    ASSERT_NE(window, nullptr) << c.what;
    answerNextBox(window, IDNO);  // asked once the files are in
    EXPECT_EQ(readFile(folder_.file("torvane.ini")), kLocalDatabase) << c.what;
    EXPECT_TRUE(exists(folder_.file("torvane_killbit.ini"))) << c.what << ": the good file still comes";
    EXPECT_FALSE(exists(folder_.file("torvane.ini.tvpart"))) << c.what;
    EXPECT_TRUE(testing_support::historyHolds(
        history::historyDatabasePath(),
        {0, "torvane.exe", "data-file", "torvane.ini", folder_.file("torvane.ini"), "not replaced"}))
        << c.what;
    exitThroughTray(program, window);
    TearDown();
    SetUp();
  }
}

TEST_F(UpdateProgram, NoChangesNothingAndYesRunsTheUpdateProgram) {
  writeLocalFiles();
  Program program;
  HWND window = start(program);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(answerNextBox(window, IDNO), kAsk);
  EXPECT_TRUE(waitFor([&] { return !exists(folder_.file("check.ini")); }, 5000));
  EXPECT_EQ(readFile(folder_.file("torvane.ini")), kLocalDatabase);
  EXPECT_FALSE(exists(folder_.file("torvane_update.exe")));
  EXPECT_EQ(lastUpdateOutcome(), "declined");

  PostMessageW(window, WM_COMMAND, 1013, 0);
  EXPECT_EQ(answerNextBox(window, IDYES), kAsk);
  EXPECT_EQ(answerNextBox(window, IDOK), kDone);
  EXPECT_EQ(readFile(folder_.file("torvane_update.exe")), originals_["torvane_update.exe"]);
  EXPECT_NE(readFile(folder_.file("torvane.ini")).find("Version=Torvane update (2027.01.01)"), std::string::npos);
  EXPECT_EQ(remoteText(GetDlgItem(window, 1004)), "Torvane update (2027.01.01)");
  EXPECT_EQ(remoteText(GetDlgItem(window, 1005)), " 2027-01-01");
  EXPECT_FALSE(exists(folder_.file("check.ini")));
  EXPECT_EQ(lastUpdateOutcome(), "update program torvane_update.exe started");

  PostMessageW(window, WM_COMMAND, 1013, 0);
  EXPECT_EQ(answerNextBox(window, IDOK), kUpToDate);
  EXPECT_EQ(lastUpdateOutcome(), "up to date");
  exitThroughTray(program, window);
}

TEST_F(UpdateProgram, TamperedAnswerAndWrongProgramDigestAreRefused) {
  writeLocalFiles();
  Program program;
  HWND window = start(program);
  ASSERT_NE(window, nullptr);
  answerNextBox(window, IDNO);

  serve("check.php", originals_["check.php"] + "\r\n[DOWN]\r\nURL=http://127.0.0.1:1/evil.exe\r\n");
  PostMessageW(window, WM_COMMAND, 1013, 0);
  EXPECT_EQ(answerNextBox(window, IDOK), kRefused) << "an answer that does not match its signature";
  EXPECT_EQ(lastUpdateOutcome(), "refused: the answer is not signed by us");
  DeleteFileW(w(www_ + "update\\check.php.sig").c_str());
  serve("check.php", originals_["check.php"]);
  PostMessageW(window, WM_COMMAND, 1013, 0);
  EXPECT_EQ(answerNextBox(window, IDOK), kRefused) << "an answer without a signature";

  serve("check.php", readFile(variants_ + "wrong-digest\\update\\check.php"));
  serve("check.php.sig", readFile(variants_ + "wrong-digest\\update\\check.php.sig"));
  PostMessageW(window, WM_COMMAND, 1013, 0);
  EXPECT_EQ(answerNextBox(window, IDYES), kAsk);
  EXPECT_EQ(answerNextBox(window, IDOK), kRefused) << "a program whose digest is not the signed one";
  EXPECT_FALSE(exists(folder_.file("torvane_update.exe")));
  EXPECT_EQ(readFile(folder_.file("torvane.ini")), kLocalDatabase);
  EXPECT_FALSE(exists(folder_.file("check.ini")));
  exitThroughTray(program, window);
}

// A "check.ini" the check did not write itself (left over, or put there by
// a program without rights) decides nothing: with the answer failing, the
// higher version and the program it names are neither offered nor fetched,
// even with "AutoUpdate" on (which updates without asking).
TEST_F(UpdateProgram, APlantedAnswerFileIsIgnored) {
  writeLocalFiles();
  const std::string answer = readFile(www_ + "update\\check.php");
  const std::string digest = answer.substr(answer.find("SHA256=") + 7, 64);
  testing_support::writeFile(folder_.file("check.ini"), "[DBINFO]\r\nVersion=2099\r\n\r\n[DOWN]\r\nURL=" + server_ +
                                                           "/update/torvane_update.exe\r\nNAME=torvane_update.exe\r\n"
                                                           "SHA256=" + digest + "\r\n");
  setOption(keys::value::kAutoUpdate, "1");
  setFaults("{\"/update/check.php\": \"status-500\"}");
  Program program;
  HWND window = start(program);
  ASSERT_NE(window, nullptr);
  // The start-up check removes the file when it ends at the latest.
  EXPECT_TRUE(waitFor([&] { return !exists(folder_.file("check.ini")); }, 20000));
  EXPECT_FALSE(exists(folder_.file("torvane_update.exe"))) << "nothing fetched";
  EXPECT_EQ(readFile(folder_.file("torvane.ini")), kLocalDatabase);
  EXPECT_EQ(waitForMessageBox(window, 1000), nullptr) << "nothing offered";
  exitThroughTray(program, window);
}

// An answer of an older publication than one already acted on (a replay by
// someone on the network) starts nothing, even when it offers a version
// above the local one.
TEST_F(UpdateProgram, AnOlderAnswerThanTheLastOneIsRefused) {
  writeLocalFiles();
  testing_support::writeFile(folder_.file("torvane.ini"),
                             "[DBINFO]\r\nVersion=Local (2025)\r\nInfo=update : 2025-01-01\r\n\r\n[TotalCount]\r\nCount=0\r\n");
  Program program;
  HWND window = start(program);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(answerNextBox(window, IDNO), kAsk) << "the 2027 answer";
  serve("check.php", readFile(variants_ + "older\\update\\check.php"));
  serve("check.php.sig", readFile(variants_ + "older\\update\\check.php.sig"));
  PostMessageW(window, WM_COMMAND, 1013, 0);
  EXPECT_EQ(answerNextBox(window, IDYES), kRefused) << "the 2026 answer after the 2027 one";
  EXPECT_FALSE(exists(folder_.file("torvane_update.exe")));
  exitThroughTray(program, window);
}

// With both data files missing, the window shows while the server still
// holds the database back, and fills its database texts once it arrives.
TEST_F(UpdateProgram, TheWindowShowsBeforeTheDataFilesArrive) {
  setFaults("{\"/update/torvane.ini\": \"hold\"}");
  Program program;
  HWND window = start(program);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(exists(folder_.file("torvane.ini"))) << "the server has not sent it yet";
  EXPECT_TRUE(responsive(window));
  setFaults("{\"/update/check.php\": \"status-404\"}");  // release the database; nothing offered
  EXPECT_TRUE(waitFor([&] { return exists(folder_.file("torvane.ini")); }, 20000));
  EXPECT_TRUE(waitFor([&] { return remoteText(GetDlgItem(window, 1004)).find("(2026.12.10)") != std::string::npos; },
                      20000))
      << remoteText(GetDlgItem(window, 1004));
  EXPECT_TRUE(exists(folder_.file("torvane_killbit.ini")));
  exitThroughTray(program, window);
}

// "RealTimeMsg" switched off while a poll waits for the server: its reply
// arms no timer, so no later poll brings the notice.
TEST_F(UpdateProgram, NoticeOffDuringAPollStopsPolling) {
  writeLocalFiles();
  setFaults("{\"/update/check.php\": \"status-404\", \"/msg/control.html\": \"slow\"}");
  testing_support::writeFile(www_ + "msg\\control.html", "Y|10000|9|켜 두지 않은 알림|https://torvane.invalid/");
  Program program;
  HWND window = start(program);
  ASSERT_NE(window, nullptr);
  HWND box = GetDlgItem(window, 1084);
  PostMessageW(box, BM_CLICK, 0, 0);  // on: the poll starts and waits 3 s for its reply
  PostMessageW(box, BM_CLICK, 0, 0);  // off again while it waits
  EXPECT_TRUE(waitFor([&] { return store_.readString(keys::kRoot, keys::kMain, keys::value::kRealTimeMsg, "") == "0"; },
                      5000));
  // The reply comes after 3 s; a timer it armed would poll again 10 s later
  // and show the notice.
  Sleep(18000);
  EXPECT_EQ(findNoticePopup(window), nullptr);
  EXPECT_NE(store_.readString(keys::kRoot, keys::kMain, keys::value::kMessage, ""), "9");
  exitThroughTray(program, window);
}

TEST_F(UpdateProgram, ADeadOrSilentServerNeverStopsTheWindow) {
  writeLocalFiles();
  {
    setOption("ServerUrl", environment("TORVANE_TEST_DEAD_SERVER").c_str());
    Program program;
    HWND window = start(program);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_COMMAND, 1013, 0);
    EXPECT_EQ(answerNextBox(window, IDOK, 10000), kUpToDate) << "a server that is down reads as version 0";
    exitThroughTray(program, window);
  }
  setOption("ServerUrl", server_.c_str());
  setFaults("{\"/\": \"silent\", \"/update/check.php\": \"silent\", \"/msg/control.html\": \"silent\"}");
  setOption(keys::value::kRealTimeMsg, "1");
  Program program;
  const DWORD started = GetTickCount();
  HWND window = start(program);
  ASSERT_NE(window, nullptr);
  EXPECT_LT(GetTickCount() - started, 15000u);
  EXPECT_TRUE(responsive(window));
  PostMessageW(window, WM_COMMAND, 1014, 0);  // the tools tab
  EXPECT_TRUE(waitFor([&] { return IsWindowVisible(GetDlgItem(window, 1042)) != FALSE; }, 2000));
  PostMessageW(window, WM_COMMAND, 1013, 0);
  Sleep(200);
  EXPECT_TRUE(responsive(window)) << "the check waits on its worker, not on the window";
  exitThroughTray(program, window);
}

TEST_F(UpdateProgram, StartWithWindowsFromTheBoxAndFromTheTray) {
  ASSERT_EQ(settings::deleteLogonTask(), S_OK);
  writeLocalFiles();
  setFaults("{\"/update/check.php\": \"status-404\"}");  // nothing offered at start
  Program program;
  HWND window = start(program);
  ASSERT_NE(window, nullptr);
  HWND box = GetDlgItem(window, 1056);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // A click registers or removes the task, then stores "AutoRun" and sets
  // the box: each step is waited for as a whole, then told apart.
  const auto autoRun = [&] { return store_.readString(keys::kRoot, keys::kMain, keys::value::kAutoRun, ""); };
  const auto boxChecked = [&] { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; };
  PostMessageW(box, BM_CLICK, 0, 0);
  waitFor([&] { return settings::logonTaskExists() && autoRun() == "1" && boxChecked(); }, 5000);
  EXPECT_TRUE(settings::logonTaskExists()) << "the box registers the logon task";
  EXPECT_EQ(autoRun(), "1");
  EXPECT_TRUE(boxChecked());
  EXPECT_FALSE(store_.valueExists(platform::RootKey::CurrentUser, keys::kRun, keys::kRunEntryName))
      << "no Run value: Windows would not start a program that asks for administrator rights from it";

  PostMessageW(window, WM_COMMAND, 32787, 0);
  waitFor([&] { return !settings::logonTaskExists() && autoRun() == "0" && !boxChecked(); }, 5000);
  EXPECT_FALSE(settings::logonTaskExists()) << "the tray command removes the task";
  EXPECT_EQ(autoRun(), "0");
  EXPECT_FALSE(boxChecked());
  exitThroughTray(program, window);
  settings::deleteLogonTask();
}

// The box stops the agent at once, even while it is still starting its
// watches; the tray command starts it again; the exit ends it.
TEST_F(UpdateProgram, RealTimeBoxAndTrayStartAndStopTheAgent) {
  writeLocalFiles();
  setFaults("{\"/update/check.php\": \"status-404\"}");
  Program program;
  HWND window = start(program);
  ASSERT_NE(window, nullptr);
  Sleep(500);
  EXPECT_EQ(FindWindowW(nullptr, kAgentTitle), nullptr) << "RealTime 0 starts no agent";
  PostMessageW(GetDlgItem(window, 1059), BM_CLICK, 0, 0);
  EXPECT_TRUE(waitFor([&] { return FindWindowW(nullptr, kAgentTitle) != nullptr; }, 30000));
  PostMessageW(GetDlgItem(window, 1059), BM_CLICK, 0, 0);
  EXPECT_TRUE(waitFor([&] { return FindWindowW(nullptr, kAgentTitle) == nullptr; }, 10000));
  EXPECT_EQ(store_.readString(keys::kRoot, keys::kMain, keys::value::kRealTime, ""), "0");
  PostMessageW(window, WM_COMMAND, 32784, 0);
  EXPECT_TRUE(waitFor([&] { return FindWindowW(nullptr, kAgentTitle) != nullptr; }, 30000));
  EXPECT_EQ(SendMessageW(GetDlgItem(window, 1059), BM_GETCHECK, 0, 0), BST_CHECKED);
  exitThroughTray(program, window);
  EXPECT_TRUE(waitFor([&] { return FindWindowW(nullptr, kAgentTitle) == nullptr; }, 10000)) << "exit ends the agent";
}

TEST_F(UpdateProgram, NoticeShownOnceClickedAndClosedByItself) {
  writeLocalFiles();
  setFaults("{\"/update/check.php\": \"status-404\"}");
  testing_support::writeFile(www_ + "msg\\control.html", "Y|10000|7|서버 알림 시험: 새 데이터베이스가 나왔습니다.|https://torvane.invalid/");
  const int runs = count("/counter/run_exe.html");
  const int reports = count("/counter/report.html");
  Program program;
  HWND window = start(program);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(waitFor([&] { return count("/counter/run_exe.html") == runs + 1; }, 10000)) << "the start is counted";
  // The poll starts with the "RealTimeMsg" box (at start-up it follows the
  // tray icon, which a display without a notification area refuses).
  PostMessageW(GetDlgItem(window, 1084), BM_CLICK, 0, 0);

  HWND popup = nullptr;
  ASSERT_TRUE(waitFor([&] { return (popup = findNoticePopup(window)) != nullptr; }, 30000));
  // "Message" is written once the pop-up has slid in.
  EXPECT_TRUE(waitFor([&] { return store_.readString(keys::kRoot, keys::kMain, keys::value::kMessage, "") == "7"; },
                      10000));
  RECT r;
  GetWindowRect(popup, &r);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_TRUE(waitFor([&] { GetWindowRect(popup, &r); return r.top <= work.bottom - 225 - 2 + 5; }, 10000));
  Sleep(300);
  testing_support::saveScreenshot(popup, "notice_popup");
  PostMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 130));  // the body
  EXPECT_TRUE(waitFor([&] { return !IsWindow(popup); }, 5000));
  EXPECT_TRUE(waitFor([&] { return count("/counter/report.html") == reports + 1; }, 10000)) << "the click is counted";

  // The same number again shows nothing; a new one shows and closes by itself.
  Sleep(12000);
  EXPECT_EQ(findNoticePopup(window), nullptr);
  testing_support::writeFile(www_ + "msg\\control.html", "Y|10000|8|두 번째 알림|https://torvane.invalid/");
  ASSERT_TRUE(waitFor([&] { return (popup = findNoticePopup(window)) != nullptr; }, 30000));
  EXPECT_TRUE(waitFor([&] { return !IsWindow(popup); }, 15000)) << "closed 10 s after sliding in";
  EXPECT_EQ(store_.readString(keys::kRoot, keys::kMain, keys::value::kMessage, ""), "8");
  exitThroughTray(program, window);
}

}  // namespace
