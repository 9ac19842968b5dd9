// The real Wardsel.exe as a process, seen from the main program's side: a
// test window published as "hwnd" receives the agent's alerts and answers
// each one as the alert window would.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "common/text.h"
#include "history/win32/history_location.h"
#include "scan/database_writer.h"
#include "settings/key_layout.h"
#include "support/history_lookup.h"
#include "support/agent_watch.h"
#include "support/main_window_stand_in.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testing_support::AgentProcess;
using testing_support::MainWindowStandIn;
namespace ch = agent::channel;

std::wstring w(const std::string& s) { return text::widen(s); }

void createFile(const std::string& path, const std::string& bytes) {
  HANDLE f = CreateFileW(w(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

void setRunValue(const std::string& name, const std::string& data, HKEY root = HKEY_CURRENT_USER,
                 const char* keyPath = agent::kStartupKeyPath) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(root, w(keyPath).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring d = w(data);
  RegSetValueExW(key, w(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(d.c_str()),
                 static_cast<DWORD>((d.size() + 1) * 2));
  RegCloseKey(key);
}

void deleteRunValue(const std::string& name, HKEY root = HKEY_CURRENT_USER,
                    const char* keyPath = agent::kStartupKeyPath) {
  RegDeleteKeyValueW(root, w(keyPath).c_str(), w(name).c_str());
}

// The values of a key, to put back after a test deleted the key.
struct SavedValue {
  std::wstring name;
  DWORD type;
  std::vector<BYTE> data;
};
std::vector<SavedValue> saveValues(HKEY root, const char* keyPath) {
  std::vector<SavedValue> saved;
  HKEY key;
  if (RegOpenKeyExW(root, w(keyPath).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return saved;
  for (DWORD i = 0;; ++i) {
    wchar_t name[16384];
    DWORD nameSize = 16384, type = 0, dataSize = 0;
    if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, nullptr, &dataSize) != ERROR_SUCCESS) break;
    SavedValue v{std::wstring(name, nameSize), type, std::vector<BYTE>(dataSize)};
    nameSize = 16384;
    RegEnumValueW(key, i, name, &nameSize, nullptr, &type, v.data.data(), &dataSize);
    saved.push_back(std::move(v));
  }
  RegCloseKey(key);
  return saved;
}
void restoreValues(HKEY root, const char* keyPath, const std::vector<SavedValue>& saved) {
  HKEY key;
  if (RegCreateKeyExW(root, w(keyPath).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  for (const SavedValue& v : saved)
    RegSetValueExW(key, v.name.c_str(), 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
  RegCloseKey(key);
}

// The lines of the agent's log (list box 1000) from a given line on that
// name a path below a folder, each line read once: a burst logs thousands,
// and every read is a message to the agent.
class LogReader {
 public:
  LogReader(HWND log, LRESULT from, const std::string& folder) : log_(log), next_(from), prefix_(folder + "\\") {}
  const std::vector<std::string>& lines() {
    for (const LRESULT count = SendMessageW(log_, LB_GETCOUNT, 0, 0); next_ < count; ++next_) {
      std::wstring line(static_cast<size_t>(SendMessageW(log_, LB_GETTEXTLEN, next_, 0)) + 1, L'\0');
      SendMessageW(log_, LB_GETTEXT, next_, reinterpret_cast<LPARAM>(line.data()));
      std::string text = text::narrow(line.c_str());
      if (text.rfind(prefix_, 0) == 0) under_.push_back(std::move(text));
    }
    return under_;
  }

 private:
  HWND log_;
  LRESULT next_;
  const std::string prefix_;
  std::vector<std::string> under_;
};

class Wardsel : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("WARDSEL_EXE");
    ASSERT_NE(exe, nullptr) << "WARDSEL_EXE names the program under test";
    tag = std::to_string(GetCurrentProcessId());
    watched = "C:\\tv_e2e_" + tag + "_새 폴더";  // the database carries it as CP949
    runName = "TvE2E_" + tag;
    agentExe = programFolder.file(agent::kAgentProgramName);
    ASSERT_TRUE(CopyFileW(w(testing_support::windowsPathOfHostPath(exe)).c_str(), w(agentExe).c_str(), FALSE));
    writeDatabase();
    main.store().deleteKey(keys::kRoot, keys::kConfidence, true);
  }
  void TearDown() override {
    for (const char* f : {"\\evil.exe", "\\trusted.exe", "\\evil2.exe"}) DeleteFileW(w(watched + f).c_str());
    RemoveDirectoryW(w(watched).c_str());
    for (const std::string& probe : probes) RemoveDirectoryW(w(probe).c_str());
    for (const std::string& folder : setAside) RemoveDirectoryW(w(folder).c_str());
    deleteRunValue(runName);
    deleteRunValue("TorvaneUpdate");
    main.store().deleteKey(keys::kRoot, keys::kConfidence, true);
    main.store().deleteValue(keys::kRoot, keys::kMain, keys::value::kHwnd);
    main.store().deleteValue(keys::kRoot, keys::kMain, keys::value::kHwndAgent);
  }

  void writeDatabase() {
    scan::DatabaseContent content;
    scan::Definition d;
    d.name = "Trojan.E2E";
    d.info = "트로이목마";
    for (const char* f : {"\\evil.exe", "\\trusted.exe", "\\evil2.exe"})
      d.files.push_back({watched + f, "default", scan::kind::kFile});
    content.definitions.push_back(d);
    testing_support::writeFile(programFolder.file(scan::kDatabaseFileName), scan::writeDatabase(content));
  }

  // The agent window, once it is up and its watch of C:\ reports new folders
  // (each probe is a new folder directly under C:\, logged in list box 1000).
  HWND waitUntilWatching(AgentProcess& agent) {
    HWND window = nullptr;
    for (int i = 0; i < 500 && !window; ++i, Sleep(20)) window = agent.findWindow();
    if (!window) return nullptr;
    HWND log = GetDlgItem(window, 1000);
    for (int i = 0; i < 100; ++i) {
      const std::string probe = "C:\\tv_probe_" + tag + "_" + std::to_string(i);
      CreateDirectoryW(w(probe).c_str(), nullptr);
      probes.push_back(probe);
      for (int j = 0; j < 10; ++j, Sleep(20))
        if (SendMessageW(log, LB_GETCOUNT, 0, 0) > 0) return window;
    }
    return nullptr;
  }

  // Dispatches messages until the agent's newest log line is `line` (what
  // was logged before a burst is then all in).
  bool waitForLastLogLine(HWND log, const std::string& line) {
    for (int i = 0; i < 200; ++i) {
      const LRESULT count = SendMessageW(log, LB_GETCOUNT, 0, 0);
      if (count > 0) {
        std::wstring last(static_cast<size_t>(SendMessageW(log, LB_GETTEXTLEN, count - 1, 0)) + 1, L'\0');
        SendMessageW(log, LB_GETTEXT, count - 1, reinterpret_cast<LPARAM>(last.data()));
        if (text::narrow(last.c_str()) == line) return true;
      }
      main.pump(50ms);
    }
    return false;
  }

  // The agent's log (list box 1000), one line each: what it was told and found.
  static std::string logText(HWND window) {
    HWND log = GetDlgItem(window, 1000);
    std::string text;
    const LRESULT count = SendMessageW(log, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring line(static_cast<size_t>(SendMessageW(log, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
      SendMessageW(log, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
      text += "  " + text::narrow(line.c_str()) + "\n";
    }
    return "agent log:\n" + text;
  }

  std::string flag(const char* name) { return main.channel().read(name); }
  void setFlags(const char* text) {
    for (const char* name : {ch::kFile, ch::kFileCheck, ch::kReg})
      main.store().writeString(keys::kRoot, keys::kConfidence, name, text);
  }
  void expectFlagsOff(const char* when) {
    for (const char* name : {ch::kFile, ch::kFileCheck, ch::kReg}) EXPECT_EQ(flag(name), "0") << when << ": " << name;
  }

  // A database of one definition listing `paths` (any size unless given).
  void writeRows(const std::vector<std::pair<std::string, std::string>>& pathsAndSizes,
                 const std::string& name = "Trojan.E2E") {
    scan::DatabaseContent content;
    scan::Definition d;
    d.name = name;
    for (const auto& [path, size] : pathsAndSizes) d.files.push_back({path, size, scan::kind::kFile});
    content.definitions.push_back(d);
    testing_support::writeFile(programFolder.file(scan::kDatabaseFileName), scan::writeDatabase(content));
  }
  // Starts the agent and waits until it watches; the agent window.
  HWND startAgent(AgentProcess& agent) {
    if (!agent.start(agentExe)) return nullptr;
    return waitUntilWatching(agent);
  }
  // Removes the test's folders while the agent still watches (see
  // AgentWatch), then ends it.
  void stopAgent(AgentProcess& agent, HWND window) {
    const std::string marker = "C:\\tv_probe_" + tag + "_removed";
    probes.push_back(marker);
    EXPECT_TRUE(watchOf(window).removeTreeWhileWatched(watched, marker)) << "the agent did not see the removal";
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(agent.waitForExit(10s), 0);
  }
  testing_support::AgentWatch watchOf(HWND window) {
    return testing_support::AgentWatch(window, [this] { main.pump(20ms); });
  }
  bool makeWatchedFolder(HWND window, const std::string& folder) {
    return watchOf(window).makeWatchedFolder(folder, setAside);
  }

  testing_support::TempDir programFolder;
  MainWindowStandIn main;
  std::string tag, watched, runName, agentExe;
  std::vector<std::string> probes, setAside;
};

TEST_F(Wardsel, FindingsReachTheMainWindowOneByOneAndTheAgentStopsCleanly) {
  AgentProcess agent;
  ASSERT_TRUE(agent.start(agentExe));
  testing_support::VisibilityWatch visibility(agent.id());
  HWND window = waitUntilWatching(agent);
  ASSERT_NE(window, nullptr) << "the agent did not start watching";
  EXPECT_EQ(main.channel().agentWindow(), reinterpret_cast<intptr_t>(window));
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);

  {
    SCOPED_TRACE("a listed file in a folder made after the agent started");
    ASSERT_TRUE(makeWatchedFolder(window, watched));
    createFile(watched + "\\evil.exe", "MZ evil");
    ASSERT_TRUE(main.waitForAlerts(1, 10s)) << logText(window);
    const auto& a = main.alerts()[0];
    EXPECT_FALSE(a.startup);
    EXPECT_EQ(a.fileFlag, "1");
    EXPECT_EQ(a.file.object, "Trojan.E2E");
    EXPECT_EQ(a.file.path, watched + "\\evil.exe");
    EXPECT_EQ(a.file.size, "default");
    EXPECT_TRUE(std::regex_match(a.file.time, std::regex(R"(\d{4}\.\d\d\.\d\d, \d\d:\d\d:\d\d)"))) << a.file.time;
  }
  {
    SCOPED_TRACE("a trusted file raises nothing; the next listed file does");
    agent::TrustedZone(main.store()).trustFile(watched + "\\trusted.exe", "default");
    createFile(watched + "\\trusted.exe", "MZ trusted");
    createFile(watched + "\\evil2.exe", "MZ evil 2");
    ASSERT_TRUE(main.waitForAlerts(2, 10s)) << logText(window);
    main.pump(1500ms);
    ASSERT_EQ(main.alerts().size(), 2u);
    EXPECT_EQ(main.alerts()[1].file.path, watched + "\\evil2.exe");
  }
  {
    SCOPED_TRACE("a new Run value raises an alert, an own Run name starting our program none");
    setRunValue("TorvaneUpdate", "\"" + programFolder.file("torvane.exe") + "\" boot");
    setRunValue(runName, "C:\\e2e.exe");
    ASSERT_TRUE(main.waitForAlerts(3, 10s));
    main.pump(1000ms);
    ASSERT_EQ(main.alerts().size(), 3u);
    const auto& a = main.alerts()[2];
    EXPECT_TRUE(a.startup);
    EXPECT_EQ(a.reg.name, runName);
    EXPECT_EQ(a.reg.path, "C:\\e2e.exe#HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    EXPECT_TRUE(std::regex_match(a.reg.time, std::regex(R"(\d\d/\d\d/\d{4}  \d\d:\d\d:\d\d)"))) << a.reg.time;
    EXPECT_EQ(flag(ch::kRegObject), "Startup registry");
  }
  {
    SCOPED_TRACE("the agent recorded each alert it raised in the machine's history");
    const std::string run = "C:\\e2e.exe#HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    for (const auto& [name, location] : std::vector<std::pair<std::string, std::string>>{
             {"Trojan.E2E", watched + "\\evil.exe"}, {"Trojan.E2E", watched + "\\evil2.exe"}, {runName, run}})
      EXPECT_TRUE(testing_support::historyHolds(history::historyDatabasePath(),
                                                {0, "Wardsel.exe", "alert", name, location, "raised"}))
          << name << " " << location;
  }
  {
    SCOPED_TRACE("a second agent exits at once and leaves the three flags 0");
    setFlags("1");
    AgentProcess second;
    ASSERT_TRUE(second.start(agentExe));
    EXPECT_EQ(second.waitForExit(10s), 0);
    expectFlagsOff("after the second agent");
    EXPECT_TRUE(agent.running());
  }
  {
    SCOPED_TRACE("WM_CLOSE to the window by its title ends the agent, also when more follow while it ends");
    setFlags("1");
    HWND found = FindWindowW(nullptr, w(agent::kAgentWindowTitle).c_str());
    ASSERT_EQ(found, window);
    // A stopping main program may post again while the window still exists:
    // the later ones arrive while the first is ending the watches.
    for (int i = 0; i < 5; ++i) PostMessageW(found, WM_CLOSE, 0, 0);
    EXPECT_EQ(agent.waitForExit(10s), 0);
    expectFlagsOff("after WM_CLOSE");
  }
  EXPECT_FALSE(visibility.sawVisibleWindow()) << visibility.what();
}

// A burst of new files, some of them listed: every new path is logged and
// every listed file raises its own alert (none is lost behind the others).
TEST_F(Wardsel, ABurstOfNewFilesIsCheckedWhole) {
  constexpr int kFiles = 2000;
  constexpr int kListed = 20;
  const std::string burst = watched + "\\burst";
  auto pathOf = [&](int i) { return burst + "\\f" + std::to_string(i) + ".exe"; };
  scan::DatabaseContent content;
  for (int k = 0; k < kListed; ++k) {
    scan::Definition d;
    d.name = "Burst.Listed" + std::to_string(k);
    d.files.push_back({pathOf(k * (kFiles / kListed)), "default", scan::kind::kFile});
    content.definitions.push_back(d);
  }
  testing_support::writeFile(programFolder.file(scan::kDatabaseFileName), scan::writeDatabase(content));

  AgentProcess agent;
  ASSERT_TRUE(agent.start(agentExe));
  HWND window = waitUntilWatching(agent);
  ASSERT_NE(window, nullptr) << "the agent did not start watching";
  HWND log = GetDlgItem(window, 1000);
  ASSERT_TRUE(makeWatchedFolder(window, watched));
  ASSERT_TRUE(CreateDirectoryW(w(burst).c_str(), nullptr));
  ASSERT_TRUE(waitForLastLogLine(log, burst)) << "the agent did not log the burst's folder";
  const LRESULT linesBefore = SendMessageW(log, LB_GETCOUNT, 0, 0);

  // The burst comes from another thread while this one answers the alerts.
  std::thread creator([&] {
    for (int i = 0; i < kFiles; ++i) {
      HANDLE f = CreateFileW(w(pathOf(i)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
      if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    }
  });
  const bool allAlerts = main.waitForAlerts(kListed, 120s);
  creator.join();
  // The new paths of the burst in the log (the agent may add lines of its
  // own, such as lost changes on a loaded machine).
  LogReader reader(log, linesBefore, burst);
  auto burstLines = [&] { return reader.lines().size(); };
  for (int i = 0; i < 600 && burstLines() < kFiles; ++i) main.pump(100ms);
  main.pump(1000ms);  // anything more that would come

  EXPECT_TRUE(allAlerts) << main.alerts().size() << " alerts";
  EXPECT_EQ(burstLines(), static_cast<size_t>(kFiles)) << "every new path logged, once";
  std::set<std::string> named;
  for (const auto& a : main.alerts()) named.insert(a.file.path);
  EXPECT_EQ(main.alerts().size(), static_cast<size_t>(kListed));
  EXPECT_EQ(named.size(), static_cast<size_t>(kListed)) << "each alert names a different listed file";

  stopAgent(agent, window);
}

// Two threads that keep both cores busy while they live, as another program
// would.
class CoreLoad {
 public:
  CoreLoad() {
    for (std::thread& t : threads_)
      t = std::thread([this] {
        while (!stop_) spins_.fetch_add(1, std::memory_order_relaxed);
      });
  }
  ~CoreLoad() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<unsigned long> spins_{0};
  std::thread threads_[2];
};

// A burst spread over many new folders while both cores are loaded: every
// new path is logged once, every listed file raises its own alert, and each
// alert still shows its own file when the main window reads it.
TEST_F(Wardsel, ABurstOverNewFoldersOnABusyMachineMissesNothingAndKeepsEachPayload) {
  constexpr int kFiles = 10000;
  constexpr int kListed = 100;
  constexpr int kPerFolder = 100;
  constexpr int kFolders = kFiles / kPerFolder;
  const std::string burst = watched + "\\spread";
  auto folderOf = [&](int i) { return burst + "\\d" + std::to_string(i / kPerFolder); };
  // Long names fill the watch's buffer sooner, so the system drops changes.
  const std::string padding(100, 'n');
  auto pathOf = [&](int i) { return folderOf(i) + "\\f" + std::to_string(i) + padding + ".exe"; };
  auto listedName = [](int k) { return "Spread.Listed" + std::to_string(k); };
  scan::DatabaseContent content;
  std::map<std::string, std::string> nameOfPath;
  for (int k = 0; k < kListed; ++k) {
    scan::Definition d;
    d.name = listedName(k);
    const std::string path = pathOf(k * (kFiles / kListed) + k % kPerFolder);
    d.files.push_back({path, "default", scan::kind::kFile});
    content.definitions.push_back(d);
    nameOfPath[path] = d.name;
  }
  testing_support::writeFile(programFolder.file(scan::kDatabaseFileName), scan::writeDatabase(content));

  AgentProcess agent;
  ASSERT_TRUE(agent.start(agentExe));
  HWND window = waitUntilWatching(agent);
  ASSERT_NE(window, nullptr) << "the agent did not start watching";
  HWND log = GetDlgItem(window, 1000);
  ASSERT_TRUE(makeWatchedFolder(window, watched));
  ASSERT_TRUE(CreateDirectoryW(w(burst).c_str(), nullptr));
  ASSERT_TRUE(waitForLastLogLine(log, burst)) << "the agent did not log the burst's folder";
  const LRESULT linesBefore = SendMessageW(log, LB_GETCOUNT, 0, 0);

  bool allAlerts = false;
  {
    CoreLoad load;
    std::thread creator([&] {
      for (int i = 0; i < kFiles; ++i) {
        if (i % kPerFolder == 0) CreateDirectoryW(w(folderOf(i)).c_str(), nullptr);
        HANDLE f = CreateFileW(w(pathOf(i)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
      }
    });
    allAlerts = main.waitForAlerts(kListed, 120s);
    creator.join();
  }
  // The new paths of the burst in the log (the agent may add lines of its own).
  LogReader reader(log, linesBefore, burst);
  auto burstLines = [&] { return reader.lines(); };
  for (int i = 0; i < 600 && burstLines().size() < static_cast<size_t>(kFiles + kFolders); ++i)
    main.pump(100ms);
  main.pump(1500ms);  // anything more that would come

  const std::vector<std::string> lines = burstLines();
  const std::set<std::string> distinct(lines.begin(), lines.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kFiles + kFolders)) << "every new path logged";
  EXPECT_EQ(lines.size(), distinct.size()) << "no path logged twice";
  EXPECT_TRUE(allAlerts) << main.alerts().size() << " alerts";
  EXPECT_EQ(main.alerts().size(), static_cast<size_t>(kListed));
  std::set<std::string> named;
  int foreignPayloads = 0;
  for (const auto& a : main.alerts()) {
    named.insert(a.file.path);
    EXPECT_EQ(a.fileFlag, "1");
    const auto it = nameOfPath.find(a.file.path);
    if (it == nameOfPath.end() || a.file.object != it->second || a.file.size != "default" ||
        !std::regex_match(a.file.time, std::regex(R"(\d{4}\.\d\d\.\d\d, \d\d:\d\d:\d\d)"))) {
      ++foreignPayloads;
      ADD_FAILURE() << "alert for " << a.file.path << " shows object " << a.file.object << ", time "
                    << a.file.time << ", size " << a.file.size;
    }
  }
  EXPECT_EQ(named.size(), static_cast<size_t>(kListed)) << "each alert names a different listed file";
  EXPECT_EQ(foreignPayloads, 0);

  stopAgent(agent, window);
}

// Downloads are written under a temporary name and renamed when complete:
// the new name is checked like a created file.
TEST_F(Wardsel, AListedFileArrivingByARenameRaisesAnAlert) {
  AgentProcess agent;
  ASSERT_TRUE(agent.start(agentExe));
  HWND window = waitUntilWatching(agent);
  ASSERT_NE(window, nullptr) << "the agent did not start watching";
  ASSERT_TRUE(makeWatchedFolder(window, watched));
  const std::string partial = watched + "\\evil.exe.crdownload";
  createFile(partial, "MZ downloaded");
  main.pump(1500ms);  // the temporary name is seen and checked first
  EXPECT_TRUE(main.alerts().empty());
  ASSERT_TRUE(MoveFileW(w(partial).c_str(), w(watched + "\\evil.exe").c_str()));
  ASSERT_TRUE(main.waitForAlerts(1, 10s)) << "no alert for the renamed file\n" << logText(window);
  main.pump(1000ms);
  ASSERT_EQ(main.alerts().size(), 1u);
  const auto& a = main.alerts()[0];
  EXPECT_EQ(a.fileFlag, "1");
  EXPECT_EQ(a.file.object, "Trojan.E2E");
  EXPECT_EQ(a.file.path, watched + "\\evil.exe");
  EXPECT_EQ(a.file.size, "default");
  stopAgent(agent, window);
}

// A folder that arrives whole (moved in from outside drive C:) brings files
// the watch never reports one by one: the agent finds them in the folder.
TEST_F(Wardsel, AFolderMovedInWholeHasItsFilesChecked) {
  const std::string outside = "Z:\\tmp\\tv_e2e_outside_" + tag;
  const std::string package = watched + "\\package";
  struct Cleanup {
    std::vector<std::string> roots;
    ~Cleanup() {
      for (const std::string& root : roots) {
        DeleteFileW(w(root + "\\inner\\evil.exe").c_str());
        DeleteFileW(w(root + "\\readme.txt").c_str());
        RemoveDirectoryW(w(root + "\\inner").c_str());
        RemoveDirectoryW(w(root).c_str());
      }
    }
  } cleanup{{package, outside}};
  ASSERT_TRUE(CreateDirectoryW(w(outside).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(w(outside + "\\inner").c_str(), nullptr));
  createFile(outside + "\\readme.txt", "text");
  createFile(outside + "\\inner\\evil.exe", "MZ evil");
  scan::DatabaseContent content;
  scan::Definition d;
  d.name = "Trojan.Package";
  d.files.push_back({package + "\\inner\\evil.exe", "default", scan::kind::kFile});
  content.definitions.push_back(d);
  testing_support::writeFile(programFolder.file(scan::kDatabaseFileName), scan::writeDatabase(content));

  AgentProcess agent;
  ASSERT_TRUE(agent.start(agentExe));
  HWND window = waitUntilWatching(agent);
  ASSERT_NE(window, nullptr) << "the agent did not start watching";
  ASSERT_TRUE(makeWatchedFolder(window, watched));
  main.pump(500ms);
  ASSERT_TRUE(MoveFileW(w(outside).c_str(), w(package).c_str())) << GetLastError();
  EXPECT_TRUE(main.waitForAlerts(1, 10s)) << "no alert for the file inside the folder\n" << logText(window);
  main.pump(1000ms);
  ASSERT_EQ(main.alerts().size(), 1u);
  EXPECT_EQ(main.alerts()[0].file.path, package + "\\inner\\evil.exe");
  EXPECT_EQ(main.alerts()[0].file.object, "Trojan.Package");
  stopAgent(agent, window);
}

// Every end-to-end case below makes its folders after the agent is up: under
// Wine a recursive watch reports nothing in folders that existed before it
// began (Windows reports them all).

// A download or a dropper makes the file first and writes it afterwards: the
// change of a listed path has it checked again.
TEST_F(Wardsel, AListedFileWrittenAfterItWasMadeRaisesAnAlert) {
  const std::string late = watched + "\\evil.exe";
  writeRows({{late, "12"}});
  AgentProcess agent;
  HWND window = startAgent(agent);
  ASSERT_NE(window, nullptr) << "the agent did not start watching";
  ASSERT_TRUE(makeWatchedFolder(window, watched));
  createFile(late, "");
  main.pump(2000ms);
  EXPECT_TRUE(main.alerts().empty()) << "not at 0 bytes";
  HANDLE f = CreateFileW(w(late).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(f, "MZ0123456789", 12, &written, nullptr);
  CloseHandle(f);
  ASSERT_TRUE(main.waitForAlerts(1, 10s)) << "no alert once the file has its listed size\n" << logText(window);
  main.pump(1500ms);
  ASSERT_EQ(main.alerts().size(), 1u) << "one alert for one file";
  EXPECT_EQ(main.alerts()[0].file.path, late);
  EXPECT_EQ(main.alerts()[0].file.size, "12");
  stopAgent(agent, window);
}

// A folder staged elsewhere on C: and renamed to its final place.
TEST_F(Wardsel, AFolderRenamedIntoPlaceHasItsFilesChecked) {
  const std::string stage = "C:\\tv_e2e_" + tag + "_stage";
  const std::string moved = watched + "\\moved";
  writeRows({{moved + "\\x\\evil.exe", "default"}});
  struct Cleanup {
    std::vector<std::string> roots;
    ~Cleanup() {
      for (const std::string& root : roots) {
        DeleteFileW(w(root + "\\x\\evil.exe").c_str());
        RemoveDirectoryW(w(root + "\\x").c_str());
        RemoveDirectoryW(w(root).c_str());
      }
    }
  } cleanup{{stage, moved}};
  AgentProcess agent;
  HWND window = startAgent(agent);
  ASSERT_NE(window, nullptr) << "the agent did not start watching";
  ASSERT_TRUE(makeWatchedFolder(window, watched));
  ASSERT_TRUE(CreateDirectoryW(w(stage).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(w(stage + "\\x").c_str(), nullptr));
  createFile(stage + "\\x\\evil.exe", "MZ staged");
  main.pump(1500ms);
  EXPECT_TRUE(main.alerts().empty()) << "not listed where it was staged";
  ASSERT_TRUE(MoveFileW(w(stage).c_str(), w(moved).c_str())) << GetLastError();
  ASSERT_TRUE(main.waitForAlerts(1, 10s)) << "no alert for the file inside the renamed folder\n" << logText(window);
  main.pump(1000ms);
  ASSERT_EQ(main.alerts().size(), 1u);
  EXPECT_EQ(main.alerts()[0].file.path, moved + "\\x\\evil.exe");
  stopAgent(agent, window);
}

// A folder renamed away (as into the Recycle Bin) and the same path made
// again: what was below it is new again.
TEST_F(Wardsel, AFileMadeAgainWhereAFolderWasRenamedAwayRaisesAnAlert) {
  const std::string bin = "C:\\tv_e2e_" + tag + "_bin";
  const std::string evil = watched + "\\evil.exe";
  writeRows({{evil, "default"}});
  struct Cleanup {
    std::string bin;
    ~Cleanup() {
      DeleteFileW(w(bin + "\\evil.exe").c_str());
      RemoveDirectoryW(w(bin).c_str());
    }
  } cleanup{bin};
  AgentProcess agent;
  HWND window = startAgent(agent);
  ASSERT_NE(window, nullptr) << "the agent did not start watching";
  ASSERT_TRUE(makeWatchedFolder(window, watched));
  createFile(evil, "MZ one");
  ASSERT_TRUE(main.waitForAlerts(1, 10s));
  ASSERT_TRUE(MoveFileW(w(watched).c_str(), w(bin).c_str())) << GetLastError();
  main.pump(1000ms);
  ASSERT_TRUE(makeWatchedFolder(window, watched));
  createFile(evil, "MZ two");
  ASSERT_TRUE(main.waitForAlerts(2, 10s)) << "no alert for the file made again\n" << logText(window);
  EXPECT_EQ(main.alerts()[1].file.path, evil);
  stopAgent(agent, window);
}

// Files that arrived while the agent did not run are found when it starts.
TEST_F(Wardsel, AListedFileThatIsThereAtTheStartRaisesAnAlert) {
  const std::string evil = watched + "\\evil.exe";
  writeRows({{evil, "default"}, {watched + "\\absent.exe", "default"}});
  ASSERT_TRUE(CreateDirectoryW(w(watched).c_str(), nullptr));
  createFile(evil, "MZ before");
  AgentProcess agent;
  HWND window = startAgent(agent);
  ASSERT_NE(window, nullptr) << "the agent did not start watching";
  ASSERT_TRUE(main.waitForAlerts(1, 10s)) << "no alert for the listed file that was there\n" << logText(window);
  main.pump(1000ms);
  ASSERT_EQ(main.alerts().size(), 1u);
  EXPECT_EQ(main.alerts()[0].file.path, evil);
  stopAgent(agent, window);
}

// Windows names do not depend on letter case.
TEST_F(Wardsel, AListedFileNamedInOtherLetterCaseRaisesAnAlert) {
  writeRows({{watched + "\\Evil4.exe", "default"}});
  AgentProcess agent;
  HWND window = startAgent(agent);
  ASSERT_NE(window, nullptr) << "the agent did not start watching";
  ASSERT_TRUE(makeWatchedFolder(window, watched));
  const std::string upper = watched + "\\EVIL4.EXE";
  createFile(upper, "MZ upper");
  ASSERT_TRUE(main.waitForAlerts(1, 10s)) << "no alert for EVIL4.EXE\n" << logText(window);
  EXPECT_EQ(main.alerts()[0].file.path, upper);
  DeleteFileW(w(upper).c_str());
  stopAgent(agent, window);
}

// A Run key deleted and made again with a value: the value is new.
TEST_F(Wardsel, AValueInARunKeyMadeAgainRaisesAnAlert) {
  const std::vector<SavedValue> saved = saveValues(HKEY_CURRENT_USER, agent::kStartupKeyPath);
  AgentProcess agent;
  HWND window = startAgent(agent);
  ASSERT_NE(window, nullptr) << "the agent did not start watching";
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, w(agent::kStartupKeyPath).c_str()), ERROR_SUCCESS);
  main.pump(1500ms);
  setRunValue(runName, "C:\\recreated.exe");
  const bool alerted = main.waitForAlerts(1, 10s);
  restoreValues(HKEY_CURRENT_USER, agent::kStartupKeyPath, saved);
  ASSERT_TRUE(alerted) << "no alert for a value of the recreated key";
  EXPECT_EQ(main.alerts()[0].reg.name, runName);
  stopAgent(agent, window);
}

// Where 32-bit installers write on 64-bit Windows.
TEST_F(Wardsel, ANewValueOfTheMachinesRunKeyFor32BitProgramsRaisesAnAlert) {
  AgentProcess agent;
  HWND window = startAgent(agent);
  ASSERT_NE(window, nullptr) << "the agent did not start watching";
  setRunValue(runName, "C:\\setup32.exe", HKEY_LOCAL_MACHINE, agent::kStartupKeyPath32);
  const bool alerted = main.waitForAlerts(1, 10s);
  deleteRunValue(runName, HKEY_LOCAL_MACHINE, agent::kStartupKeyPath32);
  ASSERT_TRUE(alerted) << "no alert for the 32-bit Run key";
  EXPECT_EQ(main.alerts()[0].reg.name, runName);
  EXPECT_EQ(main.alerts()[0].reg.path,
            std::string("C:\\setup32.exe#HKEY_LOCAL_MACHINE\\") + agent::kStartupKeyPath32);
  stopAgent(agent, window);
}

// Our own Run names are ours only when they start our own program; a name
// with "@" is kept whole.
TEST_F(Wardsel, OnlyOurOwnProgramHidesUnderOurNames) {
  const std::string ours = "\"" + programFolder.file("torvane.exe") + "\" boot";
  // Our names are put back as they were, whatever the outcome.
  struct Restore {
    std::vector<SavedValue> saved = saveValues(HKEY_CURRENT_USER, agent::kStartupKeyPath);
    ~Restore() {
      for (const char* name : {"TorvaneUpdate", "Torvane_KOR", "Torvane@x"}) deleteRunValue(name);
      restoreValues(HKEY_CURRENT_USER, agent::kStartupKeyPath, saved);
    }
  } restore;
  for (const char* name : {"TorvaneUpdate", "Torvane_KOR", "Torvane@x"}) deleteRunValue(name);
  AgentProcess agent;
  HWND window = startAgent(agent);
  ASSERT_NE(window, nullptr) << "the agent did not start watching";
  setRunValue("TorvaneUpdate", ours);
  setRunValue("Torvane_KOR", "C:\\Users\\someone\\evil.exe");
  ASSERT_TRUE(main.waitForAlerts(1, 10s)) << "no alert for another program under our name";
  setRunValue("Torvane@x", ours);
  ASSERT_TRUE(main.waitForAlerts(2, 10s)) << "no alert for a name holding \"@\"";
  main.pump(1500ms);
  ASSERT_EQ(main.alerts().size(), 2u) << "our own program under our name raises nothing";
  EXPECT_EQ(main.alerts()[0].reg.name, "Torvane_KOR");
  EXPECT_EQ(main.alerts()[0].reg.path,
            "C:\\Users\\someone\\evil.exe#HKEY_CURRENT_USER\\" + std::string(agent::kStartupKeyPath));
  EXPECT_EQ(main.alerts()[1].reg.name, "Torvane@x");
  EXPECT_EQ(main.alerts()[1].reg.path, ours + "#HKEY_CURRENT_USER\\" + std::string(agent::kStartupKeyPath));
  stopAgent(agent, window);
}

}  // namespace
