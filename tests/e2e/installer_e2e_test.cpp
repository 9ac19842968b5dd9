// The setup program end to end, in a Wine prefix of its own (installer_test.sh
// makes it fresh): a silent install puts every file, shortcut, registry value
// and the logon task in place and the installed program runs; a second
// install over a running copy ends it and keeps the user's settings and
// data; a silent uninstall leaves nothing of the product but the quarantine
// and the history it was asked to keep; an interactive run shows every page.
#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/text.h"
#include "history/history_log.h"
#include "settings/win32/logon_task.h"
#include "support/history_lookup.h"
#include "support/program.h"
#include "support/screenshot.h"

namespace {

using testing_support::Program;
using testing_support::waitFor;

constexpr wchar_t kTitle[] = L"Torvane AntiVirus 2008™";
constexpr wchar_t kAgentTitle[] = L"Torvane RealTime System™";
constexpr wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Torvane";
constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Torvane_KOR";
constexpr DWORD kSetupMs = 120000;
constexpr DWORD kWindowMs = 60000;

std::wstring w(const std::string& s) { return text::widen(s); }

std::string knownFolder(int csidl) {
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return text::narrow(path);
}

const std::string kInstallDir = knownFolder(CSIDL_PROGRAM_FILES) + "\\Torvane";
const std::string kMenuDir = knownFolder(CSIDL_COMMON_PROGRAMS) + "\\Torvane AntiVirus";
const std::string kDataDir = knownFolder(CSIDL_COMMON_APPDATA) + "\\Torvane";

bool exists(const std::string& path) { return GetFileAttributesW(w(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::optional<std::wstring> readText(HKEY root, const wchar_t* key, const wchar_t* name) {
  wchar_t value[1024];
  DWORD size = sizeof value;
  if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return std::nullopt;
  return std::wstring(value);
}

std::optional<DWORD> readNumber(const wchar_t* key, const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

bool keyExists(HKEY root, const wchar_t* key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

void writeSetting(const wchar_t* name, const wchar_t* text) {
  RegSetKeyValueW(HKEY_LOCAL_MACHINE, kSettingsKey, name, REG_SZ, text,
                  static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(w(path).c_str(), std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(w(path).c_str(), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void setWriteTime(const std::string& path, WORD year) {
  HANDLE file = CreateFileW(w(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  SYSTEMTIME time{year, 1, 0, 1};
  FILETIME stamp;
  SystemTimeToFileTime(&time, &stamp);
  SetFileTime(file, nullptr, nullptr, &stamp);
  CloseHandle(file);
}

// The manifest embedded in a program.
std::string manifestOf(const std::string& exe) {
  HMODULE module = LoadLibraryExW(w(exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return {};
  std::string text;
  if (HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
    const void* bytes = LockResource(LoadResource(module, resource));
    if (bytes) text.assign(static_cast<const char*>(bytes), SizeofResource(module, resource));
  }
  FreeLibrary(module);
  return text;
}

// The copy of the uninstaller that runs from the temporary folder (NSIS
// starts "Un.exe" there so that the program folder can be removed) still runs.
DWORD uninstallerCopyId() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{sizeof entry};
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, L"Un.exe") == 0) found = entry.th32ProcessID;
  CloseHandle(snapshot);
  return found;
}

int runAndWait(const std::string& exe, const std::string& arguments) {
  Program program;
  if (!program.start(exe, arguments)) return -2;
  return program.waitForExit(kSetupMs);
}

class Installer : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* setup = std::getenv("TORVANE_SETUP");
    ASSERT_TRUE(setup) << "TORVANE_SETUP names the setup program (a Windows path)";
    setup_ = setup;
  }
  void TearDown() override { uninstallSilently(); }

  int installSilently() { return runAndWait(setup_, "/S"); }

  // The uninstaller ends after starting its copy; the copy does the work.
  void uninstallSilently() {
    if (!exists(kInstallDir + "\\uninstall.exe")) return;
    EXPECT_EQ(runAndWait(kInstallDir + "\\uninstall.exe", "/S"), 0);
    EXPECT_TRUE(waitFor([] { return uninstallerCopyId() == 0; }, kSetupMs));
  }

  // The installed torvane.exe, started as the Start-menu shortcut does.
  void startInstalledProgram(Program& program) {
    ASSERT_TRUE(program.start(kInstallDir + "\\torvane.exe", ""));
    ASSERT_TRUE(waitFor([] { return FindWindowW(nullptr, kTitle) && FindWindowW(nullptr, kAgentTitle); }, kWindowMs))
        << "the installed program shows its window and starts Wardsel";
  }

  std::string setup_;
};

TEST_F(Installer, SilentInstallPutsEveryFileShortcutValueAndTheLogonTaskInPlace) {
  ASSERT_EQ(installSilently(), 0);

  for (const char* file : {"torvane.exe", "Wardsel.exe", "tvscan.exe", "tvsetup.exe", "torvane.ini",
                           "torvane_killbit.ini", "uninstall.exe"})
    EXPECT_TRUE(exists(kInstallDir + "\\" + file)) << file;
  EXPECT_TRUE(exists(kMenuDir + "\\Torvane AntiVirus.lnk"));
  EXPECT_TRUE(exists(kMenuDir + "\\Torvane AntiVirus 제거.lnk"));

  const std::wstring dir = w(kInstallDir);
  EXPECT_EQ(readText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName"), L"Torvane AntiVirus");
  EXPECT_EQ(readText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"), L"1.0.0");
  EXPECT_EQ(readText(HKEY_LOCAL_MACHINE, kUninstallKey, L"Publisher"), L"Torvane");
  EXPECT_EQ(readText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayIcon"), dir + L"\\torvane.exe,0");
  EXPECT_EQ(readText(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation"), dir);
  EXPECT_EQ(readText(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"), L"\"" + dir + L"\\uninstall.exe\"");
  EXPECT_EQ(readText(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString"),
            L"\"" + dir + L"\\uninstall.exe\" /S");
  EXPECT_GT(readNumber(kUninstallKey, L"EstimatedSize").value_or(0), 100u);  // kilobytes
  EXPECT_EQ(readNumber(kUninstallKey, L"NoModify"), 1u);
  EXPECT_EQ(readNumber(kUninstallKey, L"NoRepair"), 1u);

  // Both choices are on by default.
  EXPECT_EQ(readText(HKEY_LOCAL_MACHINE, kSettingsKey, L"RealTime"), L"1");
  EXPECT_EQ(readText(HKEY_LOCAL_MACHINE, kSettingsKey, L"AutoRun"), L"1");
  // What of the task Wine keeps (see logon_task_win_test).
  EXPECT_TRUE(settings::logonTaskExists()) << "start with Windows is a logon task";
  EXPECT_FALSE(readText(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", L"Torvane_KOR"));

  EXPECT_NE(manifestOf(kInstallDir + "\\torvane.exe").find("level=\"requireAdministrator\""), std::string::npos);
}

TEST_F(Installer, InstalledProgramStartsWithItsWindowAndWardsel) {
  ASSERT_EQ(installSilently(), 0);
  Program program;
  startInstalledProgram(program);
  HWND window = FindWindowW(nullptr, kTitle);
  EXPECT_TRUE(IsWindowVisible(window));
  testing_support::saveScreenshot(window, "installer-installed-program");
  PostMessageW(window, WM_COMMAND, 32776, 0);  // the tray's exit command
  EXPECT_EQ(program.waitForExit(kWindowMs), 0);
}

// An older version's Run value, settings the user chose, the trusted zone, a
// quarantined item, the history and a data file updated since: all kept when
// a new version is installed over the running program.
TEST_F(Installer, InstallOverTheRunningProgramEndsItAndKeepsSettingsAndData) {
  ASSERT_EQ(installSilently(), 0);
  writeSetting(L"AutoMenu", L"1");
  writeSetting(L"RealTimeMsg", L"0");
  writeSetting(L"AutoRun", L"0");
  ASSERT_EQ(settings::deleteLogonTask(), S_OK);
  RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Torvane_KOR\\Confidence\\File", L"C:\\trusted.exe", REG_SZ, L"1",
                  2 * sizeof(wchar_t));
  CreateDirectoryW(w(kDataDir).c_str(), nullptr);
  CreateDirectoryW(w(kDataDir + "\\Quarantine").c_str(), nullptr);
  writeFile(kDataDir + "\\Quarantine\\item.tvq", "quarantined");
  // A history with an event of its own (the programs add theirs while they run).
  const history::HistoryEvent kept{0, "test", "kept", "before the upgrade", kDataDir, "recorded"};
  history::HistoryLog(kDataDir + "\\history.db").record(kept);
  // A database the update downloaded after the setup program was built.
  const std::string updated = "[DBINFO]\r\nVersion=Torvane (2099.01.01)\r\n";
  writeFile(kInstallDir + "\\torvane.ini", updated);
  // A list older than the one the setup program carries.
  writeFile(kInstallDir + "\\torvane_killbit.ini", "old");
  setWriteTime(kInstallDir + "\\torvane_killbit.ini", 2001);

  Program running;
  startInstalledProgram(running);
  ASSERT_EQ(installSilently(), 0);
  EXPECT_EQ(running.waitForExit(0), 0) << "the running copy ended through its exit command";
  EXPECT_FALSE(FindWindowW(nullptr, kAgentTitle)) << "Wardsel ended with it";

  EXPECT_EQ(readText(HKEY_LOCAL_MACHINE, kSettingsKey, L"AutoMenu"), L"1");
  EXPECT_EQ(readText(HKEY_LOCAL_MACHINE, kSettingsKey, L"RealTimeMsg"), L"0");
  EXPECT_EQ(readText(HKEY_LOCAL_MACHINE, kSettingsKey, L"AutoRun"), L"0") << "a switched-off choice stays off";
  EXPECT_FALSE(settings::logonTaskExists());
  EXPECT_TRUE(readText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Torvane_KOR\\Confidence\\File", L"C:\\trusted.exe"));
  EXPECT_EQ(readFile(kDataDir + "\\Quarantine\\item.tvq"), "quarantined");
  EXPECT_TRUE(testing_support::historyHolds(kDataDir + "\\history.db", kept));
  EXPECT_EQ(readFile(kInstallDir + "\\torvane.ini"), updated) << "a newer data file is not replaced";
  EXPECT_NE(readFile(kInstallDir + "\\torvane_killbit.ini").find("[TotalCount]"), std::string::npos)
      << "an older data file is replaced";
}

TEST_F(Installer, SilentUninstallLeavesNothingButTheKeptQuarantineAndHistory) {
  ASSERT_EQ(installSilently(), 0);
  Program running;
  startInstalledProgram(running);
  CreateDirectoryW(w(kDataDir).c_str(), nullptr);
  CreateDirectoryW(w(kDataDir + "\\Quarantine").c_str(), nullptr);
  writeFile(kDataDir + "\\Quarantine\\item.tvq", "quarantined");
  writeFile(kDataDir + "\\history.db", "history");

  uninstallSilently();
  EXPECT_EQ(running.waitForExit(0), 0) << "the uninstaller ended the running program";
  EXPECT_FALSE(FindWindowW(nullptr, kAgentTitle));
  EXPECT_FALSE(exists(kInstallDir));
  EXPECT_FALSE(exists(kMenuDir));
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kSettingsKey));
  EXPECT_FALSE(settings::logonTaskExists());
  EXPECT_EQ(readFile(kDataDir + "\\Quarantine\\item.tvq"), "quarantined");
  EXPECT_EQ(readFile(kDataDir + "\\history.db"), "history");
}

// A visible top-level window of a process: its message box, or another one.
HWND visibleWindowOf(DWORD processId, bool messageBox) {
  struct Search {
    DWORD processId;
    bool messageBox;
    HWND found;
  } search{processId, messageBox, nullptr};
  EnumWindows(
      [](HWND w, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        const bool isMessageBox = GetDlgItem(w, 0xFFFF) != nullptr;
        if (owner != s->processId || !IsWindowVisible(w) || isMessageBox != s->messageBox) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The setup program's window (its caption names the page): Next is button 1
// on every page.
class InteractiveSetup {
 public:
  static constexpr int kStatusId = 1006;  // the files page's status line
  explicit InteractiveSetup(DWORD processId) : processId_(processId) {}
  HWND window() const { return visibleWindowOf(processId_, false); }
  HWND messageBox() const { return visibleWindowOf(processId_, true); }
  // The page's own dialog inside the window: a new one for every page.
  HWND page() const { return FindWindowExW(window(), nullptr, L"#32770", nullptr); }
  // The files page, once its work is done: its status line reads "완료"
  // (Next is enabled for a moment before the work starts, too).
  bool filesDone() const {
    return waitFor(
        [&] {
          wchar_t status[64] = L"";
          GetDlgItemTextW(page(), kStatusId, status, 64);
          return std::wstring(status) == L"완료";
        },
        kSetupMs);
  }
  // Once the page can be left (Next enabled), it is saved as a screenshot.
  bool showsPage(const char* screenshot) const {
    if (!waitFor([&] { return IsWindowEnabled(GetDlgItem(window(), IDOK)); }, kSetupMs)) return false;
    Sleep(300);  // the page paints
    return !testing_support::saveScreenshot(window(), screenshot).empty();
  }
  // Next, and the wait for the page after it (none after the last one).
  void next() const {
    HWND before = page();
    PostMessageW(window(), WM_COMMAND, IDOK, 0);
    waitFor([&] { return !window() || page() != before; }, kSetupMs);
  }

 private:
  DWORD processId_;
};

TEST_F(Installer, InteractiveRunShowsEveryPageAndStartsTheProgramAtTheEnd) {
  Program setup;
  ASSERT_TRUE(setup.start(setup_, ""));
  InteractiveSetup pages(setup.id());
  ASSERT_TRUE(waitFor([&] { return pages.window() && IsWindowVisible(pages.window()); }, kWindowMs));
  EXPECT_TRUE(pages.showsPage("installer-1-welcome"));
  pages.next();
  EXPECT_TRUE(pages.showsPage("installer-2-folder"));
  pages.next();
  EXPECT_TRUE(pages.showsPage("installer-3-options"));
  pages.next();
  ASSERT_TRUE(pages.filesDone());
  EXPECT_TRUE(pages.showsPage("installer-4-files"));
  EXPECT_TRUE(exists(kInstallDir + "\\uninstall.exe"));
  pages.next();
  EXPECT_TRUE(pages.showsPage("installer-5-finish"));
  pages.next();  // "마침" with "Torvane AntiVirus 실행" checked
  EXPECT_EQ(setup.waitForExit(kSetupMs), 0);
  EXPECT_TRUE(waitFor([] { return FindWindowW(nullptr, kTitle) != nullptr; }, kWindowMs))
      << "the program starts at the end of an interactive run";
  PostMessageW(FindWindowW(nullptr, kTitle), WM_COMMAND, 32776, 0);
  EXPECT_TRUE(waitFor([] { return !FindWindowW(nullptr, kTitle) && !FindWindowW(nullptr, kAgentTitle); }, kWindowMs));
}

// Run by the user, the uninstaller says that the user's files and the kill
// bits stay, asks about the quarantine and the history, and removes them
// when the answer is no.
TEST_F(Installer, InteractiveUninstallRemovesTheQuarantineAndHistoryWhenNotKept) {
  ASSERT_EQ(installSilently(), 0);
  CreateDirectoryW(w(kDataDir).c_str(), nullptr);
  CreateDirectoryW(w(kDataDir + "\\Quarantine").c_str(), nullptr);
  writeFile(kDataDir + "\\Quarantine\\item.tvq", "quarantined");
  writeFile(kDataDir + "\\history.db", "history");

  ASSERT_EQ(runAndWait(kInstallDir + "\\uninstall.exe", ""), 0);
  const DWORD copy = uninstallerCopyId();
  ASSERT_NE(copy, 0u);
  InteractiveSetup pages(copy);
  ASSERT_TRUE(waitFor([&] { return pages.window() != nullptr; }, kWindowMs));
  EXPECT_TRUE(pages.showsPage("uninstaller-1-confirm"));
  PostMessageW(pages.window(), WM_COMMAND, IDOK, 0);  // "제거"
  ASSERT_TRUE(waitFor([&] { return pages.messageBox() != nullptr; }, kSetupMs)) << "the question about the data";
  Sleep(300);  // the box paints
  testing_support::saveScreenshot(pages.messageBox(), "uninstaller-2-keep-question");
  PostMessageW(pages.messageBox(), WM_COMMAND, IDNO, 0);
  ASSERT_TRUE(pages.filesDone());
  EXPECT_TRUE(pages.showsPage("uninstaller-3-files"));
  pages.next();  // "닫기"
  EXPECT_TRUE(waitFor([] { return uninstallerCopyId() == 0; }, kSetupMs));

  EXPECT_FALSE(exists(kInstallDir));
  EXPECT_FALSE(exists(kDataDir + "\\Quarantine"));
  EXPECT_FALSE(exists(kDataDir + "\\history.db"));
}

}  // namespace
