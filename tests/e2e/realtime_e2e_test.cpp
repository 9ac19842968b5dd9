// Real-time protection end to end with the real programs: torvane.exe starts
// Wardsel.exe itself ("RealTime" is on), the agent finds a listed file or a
// new Run value, torvane.exe opens its alert window, and the test answers
// it from outside as a user's clicks would: trust, block, or forget a
// trusted item in the manager.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <set>

#include "agent/agent_channel.h"
#include "common/text.h"
#include "history/win32/history_location.h"
#include "platform/win32/win32_registry.h"
#include "scan/database_writer.h"
#include "settings/key_layout.h"
#include "settings/registry_store.h"
#include "support/agent_watch.h"
#include "support/history_lookup.h"
#include "support/main_window_stand_in.h"
#include "support/program.h"
#include "support/remote_window.h"
#include "support/temp_dir.h"

namespace {

using platform::RootKey;
using testing_support::Program;
using testing_support::remoteListRows;
using testing_support::remoteText;
using testing_support::waitFor;
using testing_support::windowOf;

// Window titles used to find torvane.exe's main window and the agent's window.
constexpr wchar_t kTitle[] = L"Torvane AntiVirus 2008™";
constexpr wchar_t kAgentTitle[] = L"Torvane RealTime System™";
// Relative path used under both CurrentUser and LocalMachine by the Run value tests.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring w(const std::string& s) { return text::widen(s); }
bool exists(const std::string& path) { return GetFileAttributesW(w(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The visible alert windows of a process: caption-less dialogs with a
// Confidence button.
std::set<HWND> alertWindows(DWORD processId) {
  // Carries the process id and the results through LPARAM, because the callback lambda cannot
  // capture and must convert to a plain function pointer.
  struct Search {
    DWORD processId;
    std::set<HWND> found;
  } search{processId};
  EnumWindows(
      [](HWND window, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[16] = L"";
        GetClassNameW(window, name, 16);
        // A window counts only when it belongs to the process, is visible, has the dialog class
        // and holds control 1073. The callback returns TRUE, so every top-level window is checked
        // and all matches are collected.
        if (owner == s->processId && IsWindowVisible(window) && lstrcmpW(name, L"#32770") == 0 &&
            GetDlgItem(window, 1073))
          s->found.insert(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// window stays null when nextAlert times out. The three texts come from controls 1068, 1069 and
// 1070.
struct Alert {
  HWND window = nullptr;
  std::string time, object, name;
};

class RealTimeLoop : public ::testing::Test {
 protected:
  // Both programs are copied into one temporary folder so that torvane.exe starts the agent from
  // beside itself. The process id tags every path and value name, which keeps runs apart. cleanUp
  // runs before the settings are written to clear leftovers of an earlier run. ServerUrl points at
  // port 9, so no update server answers.
  void SetUp() override {
    const char* exe = std::getenv("TORVANE_EXE");
    const char* agent = std::getenv("WARDSEL_EXE");
    ASSERT_TRUE(exe && agent) << "TORVANE_EXE and WARDSEL_EXE name the programs under test";
    programExe_ = folder_.file("torvane.exe");
    ASSERT_TRUE(CopyFileW(w(testing_support::windowsPathOfHostPath(exe)).c_str(), w(programExe_).c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(w(testing_support::windowsPathOfHostPath(agent)).c_str(),
                          w(folder_.file(agent::kAgentProgramName)).c_str(), FALSE));
    tag_ = std::to_string(GetCurrentProcessId());
    watched_ = "C:\\tv_rt_" + tag_;
    runName_ = "TvRtE2E_" + tag_;
    writeDatabase();
    cleanUp();
    set(keys::value::kRealTime, "1");
    set(keys::value::kRealTimeMsg, "0");
    set(keys::value::kAutoUpdate, "0");
    set("ServerUrl", "http://127.0.0.1:9");  // nothing answers there
  }
  // Order matters here. The watched tree is removed while the agent still watches, then the tray
  // exit ends both programs, and only then are the files and settings cleared.
  void TearDown() override {
    if (program_.running()) {
      // The test's folders go while the agent still watches (see AgentWatch).
      if (HWND agentWindow = FindWindowW(nullptr, kAgentTitle)) {
        // The marker is added to probes_ so that cleanUp removes it afterwards.
        const std::string marker = "C:\\tv_rt_probe_" + tag_ + "_removed";
        probes_.push_back(marker);
        EXPECT_TRUE(watchOf(agentWindow).removeTreeWhileWatched(watched_, marker));
      }
      PostMessageW(window_, WM_COMMAND, 32776, 0);  // exit from the tray ends the agent too
      EXPECT_EQ(program_.waitForExit(20000), 0);
    }
    cleanUp();
    // Besides the settings SetUp wrote, this also deletes kHwnd and kHwndAgent, which the programs
    // store while they run.
    for (const char* name : {keys::value::kRealTime, keys::value::kRealTimeMsg, keys::value::kAutoUpdate, "ServerUrl",
                             keys::value::kHwnd, keys::value::kHwndAgent})
      store_.deleteValue(keys::kRoot, keys::kMain, name);
  }
  // Deletes a fixed list of the file names the tests create. RemoveDirectoryW removes only empty
  // folders, so the files go first and the inner folder before the outer one.
  void cleanUp() {
    for (const char* f : {"\\evil.exe", "\\evil2.exe", "\\blocked.exe", "\\xblocked.exe", "\\renamed.exe",
                          "\\download.tmp", "\\other\\blocked.exe"})
      DeleteFileW(w(watched_ + f).c_str());
    RemoveDirectoryW(w(watched_ + "\\other").c_str());
    RemoveDirectoryW(w(watched_).c_str());
    for (const std::string& probe : probes_) RemoveDirectoryW(w(probe).c_str());
    for (const std::string& folder : setAside_) RemoveDirectoryW(w(folder).c_str());
    store_.deleteKey(keys::kRoot, keys::kConfidence, true);
    store_.deleteValue(RootKey::CurrentUser, kRunKey, runName_);
    store_.deleteValue(RootKey::LocalMachine, kRunKey, runName_);
  }
  void set(const char* name, const char* text) { store_.writeString(keys::kRoot, keys::kMain, name, text); }
  // One definition lists evil, evil2, blocked and renamed. It leaves out xblocked.exe and
  // other\blocked.exe, so the Block test can tell an exact path apart from a similar name.
  void writeDatabase() {
    scan::DatabaseContent content;
    scan::Definition d;
    d.name = "Trojan.RealTime";
    d.info = "트로이목마";
    for (const char* f : {"\\evil.exe", "\\evil2.exe", "\\blocked.exe", "\\renamed.exe"})
      d.files.push_back({watched_ + f, "default", scan::kind::kFile});
    content.definitions.push_back(d);
    testing_support::writeFile(folder_.file(scan::kDatabaseFileName), scan::writeDatabase(content));
  }

  // Starts torvane.exe and waits until the agent it starts watches C:\ (a
  // new folder directly under C:\ reaches the agent's log list 1000).
  void startWatching() {
    ASSERT_TRUE(program_.start(programExe_, ""));
    ASSERT_TRUE(waitFor([&] { return (window_ = windowOf(program_.id(), kTitle)) != nullptr; }, 30000));
    HWND agentWindow = nullptr;
    ASSERT_TRUE(waitFor([&] { return (agentWindow = FindWindowW(nullptr, kAgentTitle)) != nullptr; }, 30000))
        << "torvane.exe started no agent";
    HWND log = GetDlgItem(agentWindow, 1000);
    bool watching = false;
    // Up to 100 probe folders are made, each given 200 ms to show up in the log, which is at most
    // about 20 seconds. Every probe is recorded so cleanUp can remove it.
    for (int i = 0; i < 100 && !watching; ++i) {
      const std::string probe = "C:\\tv_rt_probe_" + tag_ + "_" + std::to_string(i);
      CreateDirectoryW(w(probe).c_str(), nullptr);
      probes_.push_back(probe);
      watching = waitFor([&] { return SendMessageW(log, LB_GETCOUNT, 0, 0) > 0; }, 200);
    }
    ASSERT_TRUE(watching) << "the agent did not start watching";
  }

  static testing_support::AgentWatch watchOf(HWND agentWindow) {
    return testing_support::AgentWatch(agentWindow, [] { Sleep(20); });
  }
  // Makes the test's folder below C:\ once the watch reports changes inside it.
  bool makeWatchedFolder() {
    // Folders the watch sets aside are collected in setAside_ and removed by cleanUp.
    return watchOf(FindWindowW(nullptr, kAgentTitle)).makeWatchedFolder(watched_, setAside_);
  }

  // The next alert window torvane.exe opens, with its three texts.
  Alert nextAlert(DWORD ms = 20000) {
    Alert alert;
    waitFor(
        [&] {
          // Any alert window not in seen_ is taken. If several are new at once, the last one in
          // the set's order wins.
          for (HWND candidate : alertWindows(program_.id()))
            if (!seen_.count(candidate)) alert.window = candidate;
          return alert.window != nullptr;
        },
        ms);
    // On timeout the Alert is returned with a null window and empty texts; callers check window
    // first.
    if (!alert.window) return alert;
    // Marking the window as seen keeps a later nextAlert from returning the same alert again.
    seen_.insert(alert.window);
    alert.time = remoteText(GetDlgItem(alert.window, 1068));
    alert.object = remoteText(GetDlgItem(alert.window, 1069));
    alert.name = remoteText(GetDlgItem(alert.window, 1070));
    return alert;
  }
  // Clicks `button` of `dialog`; the text of the message box it shows, OK pressed.
  // The machine's history holds this event.
  static bool historyHas(const std::string& program, const std::string& event, const std::string& name,
                         const std::string& location, const std::string& outcome) {
    // The first field of the expected event is 0; the other five come from the arguments.
    return testing_support::historyHolds(history::historyDatabasePath(),
                                         {0, program, event, name, location, outcome});
  }

  // BM_CLICK is posted, not sent, so the test does not block while the dialog handles it. Control
  // 0xFFFF is the message box's text. After a 100 ms pause for it to fill, OK is posted and the
  // box is waited out.
  std::string click(HWND dialog, int button) {
    PostMessageW(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
    HWND box = nullptr;
    // A fixed text instead of an empty string makes the failing EXPECT_EQ show that no box
    // appeared.
    if (!waitFor([&] { return (box = testing_support::findOwnedWindow(dialog)) != nullptr; }, 20000))
      return "(no message box)";
    Sleep(100);
    const std::string message = remoteText(GetDlgItem(box, 0xFFFF));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    waitFor([&] { return !IsWindow(box); }, 10000);
    return message;
  }
  void skip(const Alert& alert) {
    // Button 1074 skips the alert; the window is waited for until it is hidden, not until it is
    // destroyed.
    PostMessageW(GetDlgItem(alert.window, 1074), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(alert.window); }, 10000));
  }
  // Made in place (writeFile would write a temporary name and rename it).
  void createFile(const std::string& path) {
    // CREATE_NEW fails when the file exists, so each caller deletes the file first. Only the two
    // bytes "MZ" are written.
    HANDLE f = CreateFileW(w(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(f, "MZ", 2, &written, nullptr);
    CloseHandle(f);
  }

  testing_support::TempDir folder_;
  std::string programExe_, tag_, watched_, runName_;
  std::vector<std::string> probes_, setAside_;
  Program program_;
  HWND window_ = nullptr;
  std::set<HWND> seen_;
  // registry_ is declared before store_, so it is built first and store_ can hold it.
  win32::Win32Registry registry_;
  settings::RegistryStore store_{registry_};
};

TEST_F(RealTimeLoop, ATrustedFileIsLeftAloneUntilTheManagerForgetsIt) {
  startWatching();
  ASSERT_TRUE(makeWatchedFolder());
  const std::string evil = watched_ + "\\evil.exe";
  createFile(evil);
  const Alert first = nextAlert();
  ASSERT_NE(first.window, nullptr) << "no alert window for a listed file";
  // rfind with position 0 tests that the text starts with "Time : 20".
  EXPECT_EQ(first.time.rfind("Time : 20", 0), 0u) << first.time;
  EXPECT_EQ(first.object, "Object : Trojan.RealTime");
  EXPECT_EQ(first.name, "Name : " + evil);
  EXPECT_EQ(click(first.window, 1073), "해당 항목을 신뢰영역에 추가하였습니다.");
  // The trusted entry's data is "default", the second field of the definition's file entry.
  EXPECT_EQ(store_.readString(keys::kRoot, keys::kConfidenceFile, evil, "(absent)"), "default");

  // The trusted file again, then another listed file: the agent checks them
  // in order, so the next alert is the other file's.
  ASSERT_TRUE(DeleteFileW(w(evil).c_str()));
  createFile(evil);
  createFile(watched_ + "\\evil2.exe");
  const Alert second = nextAlert();
  ASSERT_NE(second.window, nullptr);
  EXPECT_EQ(second.name, "Name : " + watched_ + "\\evil2.exe");
  skip(second);
  // The trusted answer is already recorded, but the skipped one may still be on its way, so only
  // that one is waited for.
  EXPECT_TRUE(historyHas("torvane.exe", "alert-answer", "Trojan.RealTime", evil, "trusted"));
  EXPECT_TRUE(waitFor([&] {
    return historyHas("torvane.exe", "alert-answer", "Trojan.RealTime", watched_ + "\\evil2.exe", "skipped");
  }, 10000));

  // The manager forgets the trusted file (header box, Delete, OK) ...
  PostMessageW(window_, WM_COMMAND, 32785, 0);
  HWND manager = nullptr;
  ASSERT_TRUE(waitFor([&] { return (manager = testing_support::findOwnedWindow(window_)) != nullptr; }, 20000));
  HWND list = GetDlgItem(manager, 1064);
  EXPECT_EQ(remoteListRows(list, 1), (std::vector<std::vector<std::string>>{{evil}}));
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  // The press and release at client point (8, 8) of the header hit the header box before Delete
  // (1037) is clicked; 1030 then closes the manager.
  const LPARAM at = MAKELPARAM(8, 8);
  SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(header, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(click(manager, 1037), "선택한 항목을 삭제하였습니다.");
  PostMessageW(GetDlgItem(manager, 1030), BM_CLICK, 0, 0);
  EXPECT_TRUE(waitFor([&] { return !IsWindow(manager); }, 10000));
  EXPECT_FALSE(store_.valueExists(keys::kRoot, keys::kConfidenceFile, evil));

  // ... and the agent alerts on it again.
  ASSERT_TRUE(DeleteFileW(w(evil).c_str()));
  createFile(evil);
  const Alert third = nextAlert();
  ASSERT_NE(third.window, nullptr) << "no alert once the file is no longer trusted";
  EXPECT_EQ(third.name, "Name : " + evil);
  skip(third);
}

TEST_F(RealTimeLoop, BlockEndsTheProgramOfTheFileAndNoOtherAndDeletesIt) {
  // TORVANE_SLEEPER names a program that keeps running. It is copied to three names: the listed
  // path and two that only look like it.
  const std::string sleeper = testing_support::windowsPathOfHostPath(std::getenv("TORVANE_SLEEPER"));
  startWatching();
  ASSERT_TRUE(makeWatchedFolder());
  ASSERT_TRUE(CreateDirectoryW(w(watched_ + "\\other").c_str(), nullptr));
  const std::string blocked = watched_ + "\\blocked.exe";
  const std::string sameName = watched_ + "\\other\\blocked.exe", longerName = watched_ + "\\xblocked.exe";
  for (const std::string& copy : {sameName, longerName})
    ASSERT_TRUE(CopyFileW(w(sleeper).c_str(), w(copy).c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(w(sleeper).c_str(), w(blocked).c_str(), FALSE));
  const Alert alert = nextAlert();
  ASSERT_NE(alert.window, nullptr);
  EXPECT_EQ(alert.name, "Name : " + blocked);

  Program listed, sameNameElsewhere, nameContainingIt;
  ASSERT_TRUE(sameNameElsewhere.start(sameName, ""));
  ASSERT_TRUE(nameContainingIt.start(longerName, ""));
  ASSERT_TRUE(listed.start(blocked, ""));
  // Gives the three programs time to start before Block is clicked.
  Sleep(500);
  EXPECT_EQ(click(alert.window, 1075), "해당 항목을 차단하였습니다.");
  EXPECT_NE(listed.waitForExit(5000), -1) << "the blocked file's program ends";
  EXPECT_TRUE(sameNameElsewhere.running());
  EXPECT_TRUE(nameContainingIt.running());
  // Only the listed path is deleted; the copy with the same name in another folder stays.
  EXPECT_FALSE(exists(blocked));
  EXPECT_TRUE(exists(sameName));
  EXPECT_TRUE(historyHas("Wardsel.exe", "alert", "Trojan.RealTime", blocked, "raised"));
  EXPECT_TRUE(historyHas("torvane.exe", "alert-answer", "Trojan.RealTime", blocked, "blocked"));
}

TEST_F(RealTimeLoop, AListedFileArrivingByARenameRaisesAnAlert) {
  startWatching();
  ASSERT_TRUE(makeWatchedFolder());
  const std::string temporary = watched_ + "\\download.tmp", renamed = watched_ + "\\renamed.exe";
  createFile(temporary);
  ASSERT_TRUE(MoveFileW(w(temporary).c_str(), w(renamed).c_str()));
  const Alert alert = nextAlert();
  ASSERT_NE(alert.window, nullptr) << "no alert for a file that arrived by a rename";
  EXPECT_EQ(alert.name, "Name : " + renamed);
  skip(alert);
}

TEST_F(RealTimeLoop, BlockOfANewRunValueRemovesItFromItsOwnKey) {
  // The same name under the other root exists before the agent starts and
  // must survive.
  ASSERT_TRUE(store_.writeString(RootKey::CurrentUser, kRunKey, runName_, "C:\\keep.exe"));
  startWatching();
  // The data holds "#" characters.
  const std::string data = "\"C:\\tools#1\\updater.exe\" --channel #2";  // "#" of its own
  ASSERT_TRUE(store_.writeString(RootKey::LocalMachine, kRunKey, runName_, data));
  const Alert alert = nextAlert();
  ASSERT_NE(alert.window, nullptr) << "no alert for a new Run value";
  EXPECT_EQ(alert.object, "Object : Startup registry");
  EXPECT_EQ(alert.name, "Name : " + runName_);
  EXPECT_EQ(click(alert.window, 1075), "해당 항목을 차단하였습니다.");
  EXPECT_FALSE(store_.valueExists(RootKey::LocalMachine, kRunKey, runName_));
  // Block removed the value only under LocalMachine, where it appeared.
  EXPECT_EQ(store_.readString(RootKey::CurrentUser, kRunKey, runName_, "(absent)"), "C:\\keep.exe");
}

// The agent keeps a value's name apart from its report's separators: a new
// value named "Torvane@x" is no own entry of ours, and Block deletes that
// value, not "Torvane".
TEST_F(RealTimeLoop, BlockOfARunValueNamedWithTheSeparatorDeletesThatValue) {
  const std::string named = "Torvane@" + tag_;
  // A value named exactly "Torvane" is written first, so it must still hold C:\keep.exe after the
  // block.
  ASSERT_TRUE(store_.writeString(RootKey::CurrentUser, kRunKey, "Torvane", "C:\\keep.exe"));
  startWatching();
  ASSERT_TRUE(store_.writeString(RootKey::CurrentUser, kRunKey, named, "C:\\evil.exe"));
  const Alert alert = nextAlert();
  // Every result is taken before the values are deleted, and the asserts come last, so an early
  // failure never leaves the Run values behind.
  const bool blocked = alert.window && click(alert.window, 1075) == "해당 항목을 차단하였습니다.";
  const bool keptOurs = store_.readString(RootKey::CurrentUser, kRunKey, "Torvane", "(absent)") == "C:\\keep.exe";
  const bool namedGone = !store_.valueExists(RootKey::CurrentUser, kRunKey, named);
  store_.deleteValue(RootKey::CurrentUser, kRunKey, named);
  store_.deleteValue(RootKey::CurrentUser, kRunKey, "Torvane");
  ASSERT_NE(alert.window, nullptr) << "no alert for a value named with \"@\"";
  EXPECT_EQ(alert.name, "Name : " + named);
  EXPECT_TRUE(blocked);
  EXPECT_TRUE(namedGone);
  EXPECT_TRUE(keptOurs);
}

// Where 32-bit installers write on 64-bit Windows: the agent reports it and
// Block deletes the value there.
TEST_F(RealTimeLoop, BlockOfANewValueOfThe32BitRunKeyRemovesIt) {
  startWatching();
  ASSERT_TRUE(store_.writeString(RootKey::LocalMachine, agent::kStartupKeyPath32, runName_, "C:\\setup32.exe"));
  const Alert alert = nextAlert();
  // As in the test above, the outcome is read and the value deleted before any assert can stop the
  // test.
  const std::string said = alert.window ? click(alert.window, 1075) : "";
  const bool gone = !store_.valueExists(RootKey::LocalMachine, agent::kStartupKeyPath32, runName_);
  store_.deleteValue(RootKey::LocalMachine, agent::kStartupKeyPath32, runName_);
  ASSERT_NE(alert.window, nullptr) << "no alert for a new value of the 32-bit Run key";
  EXPECT_EQ(alert.name, "Name : " + runName_);
  // Block's message box must show the blocked-item text for the 32-bit Run key value as well.
  EXPECT_EQ(said, "해당 항목을 차단하였습니다.");
  EXPECT_TRUE(gone);
}

}  // namespace
