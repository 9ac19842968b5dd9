// The real torvane.exe as a process, driven from outside through window
// messages as a user's clicks would send them: its published handle, the
// single instance, the "boot" start, a quick scan and its remedy, the tools
// pages with the sample ActiveX list, and the exit from the tray that ends
// the agent with it.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "common/text.h"
#include "platform/win32/win32_registry.h"
#include "tools/killbits.h"
#include "scan/database_writer.h"
#include "settings/key_layout.h"
#include "settings/registry_store.h"
#include "support/main_window_stand_in.h"
#include "support/program.h"
#include "support/remote_window.h"
#include "support/temp_dir.h"

namespace {

using testing_support::remoteListRows;
using testing_support::remoteText;
using testing_support::Program;
using testing_support::waitFor;
using testing_support::windowOf;

constexpr wchar_t kTitle[] = L"Torvane AntiVirus 2008™";
constexpr wchar_t kAgentTitle[] = L"Torvane RealTime System™";

std::wstring w(const std::string& s) { return text::widen(s); }

// Enumerates every top-level window and reports whether any visible one belongs to processId; the
// single-instance test polls it so that a second start showing any window of its own is caught.
bool hasVisibleWindow(DWORD processId) {
  struct Search {
    DWORD id;
    bool found = false;
  } search{processId};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        // The search state travels through the LPARAM because the callback is a captureless lambda
        // converted to a plain function pointer.
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s->id && IsWindowVisible(window)) s->found = true;
        // Returning FALSE stops EnumWindows at the first visible match; until then TRUE keeps it
        // enumerating.
        return !s->found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class TorvaneProgram : public ::testing::Test {
 protected:
  // Both programs are copied into a fresh temporary folder, so the database and ActiveX list the
  // tests write into folder_ sit beside the programs that run.
  void SetUp() override {
    const char* exe = std::getenv("TORVANE_EXE");
    const char* agent = std::getenv("WARDSEL_EXE");
    ASSERT_TRUE(exe && agent) << "TORVANE_EXE and WARDSEL_EXE name the programs under test";
    programExe_ = folder_.file("torvane.exe");
    agentExe_ = folder_.file("Wardsel.exe");
    // The environment gives host paths, which are turned into Windows paths first; FALSE lets the
    // copy overwrite an existing file.
    ASSERT_TRUE(CopyFileW(w(testing_support::windowsPathOfHostPath(exe)).c_str(), w(programExe_).c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(w(testing_support::windowsPathOfHostPath(agent)).c_str(), w(agentExe_).c_str(), FALSE));
    // The scan test's key is named after this process id so two runs do not share it; TearDown
    // deletes it with everything under it.
    keyPath_ = "Software\\TorvaneE2E_" + std::to_string(GetCurrentProcessId());
    // Clearing first means values left by an earlier run, such as a published handle or scan
    // options, cannot steer this start.
    clearValues();
    // Every test begins with an empty database; the scan test writes its own definitions over it.
    writeDatabase({});
  }
  void TearDown() override {
    clearValues();
    store_.deleteKey(platform::RootKey::CurrentUser, keyPath_, true);
  }
  void clearValues() {
    for (const char* name : {keys::value::kHwnd, keys::value::kHwndAgent, keys::value::kQuickScan,
                             keys::value::kFullScan, keys::value::kLastScanDate, keys::value::kAutoRemedy})
      store_.deleteValue(keys::kRoot, keys::kMain, name);
  }
  // Version and info are fixed, so only the definitions differ between tests.
  void writeDatabase(const std::vector<scan::Definition>& definitions) {
    scan::DatabaseContent content;
    content.version = "E2E (2026.12.11)";
    content.info = "업데이트:2026-12-11";
    content.definitions = definitions;
    testing_support::writeFile(folder_.file(scan::kDatabaseFileName), scan::writeDatabase(content));
  }
  // Starts torvane.exe and waits for its window to show.
  HWND start(Program& program, const std::string& arguments = "") {
    // These are EXPECTs because gtest's ASSERT cannot be used in a function returning a value;
    // callers check the returned window for nullptr.
    EXPECT_TRUE(program.start(programExe_, arguments));
    HWND window = nullptr;
    // The lambda stores the found window as a side effect, so the handle is still there after
    // waitFor returns.
    EXPECT_TRUE(waitFor([&] { return (window = windowOf(program.id(), kTitle)) != nullptr; }, 30000));
    // Waiting for input idle lets start-up finish before any message is posted to the window.
    EXPECT_TRUE(program.waitForInputIdle(30000));
    return window;
  }
  // Clicks `button` and returns the text of the message box it leads to,
  // after pressing its OK.
  std::string clickAndAnswer(HWND window, int button, std::string* caption = nullptr) {
    // BM_CLICK is posted rather than sent, so this thread is not blocked while the button's work
    // runs and opens a modal box.
    PostMessageW(GetDlgItem(window, button), BM_CLICK, 0, 0);
    HWND box = nullptr;
    // Up to 60 s, because the box only appears after the button's work, such as a whole scan, has
    // ended.
    if (!waitFor([&] { return (box = testing_support::findOwnedWindow(window)) != nullptr; }, 60000))
      return "(no message box)";
    // The short pause gives the box time to fill its text before it is read.
    Sleep(100);
    // The message text is read from the box's control with id 0xFFFF; the caption is the box
    // window's own text.
    const std::string message = remoteText(GetDlgItem(box, 0xFFFF));
    if (caption) *caption = remoteText(box);
    // Waiting until the box handle is gone keeps the next click from finding this same box again.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    waitFor([&] { return !IsWindow(box); }, 10000);
    return message;
  }
  void exitThroughTray(Program& program, HWND window) {
    // Posts command 32776 as the tray would, then requires the process to end with exit code 0
    // within 20 s.
    PostMessageW(window, WM_COMMAND, 32776, 0);
    EXPECT_EQ(program.waitForExit(20000), 0);
  }

  testing_support::TempDir folder_;
  // The files the scan must find live in their own folder, apart from the programs.
  testing_support::TempDir fixtures_;
  std::string programExe_, agentExe_, keyPath_;
  win32::Win32Registry registry_;
  settings::RegistryStore store_{registry_};
};

TEST_F(TorvaneProgram, PublishesItsWindowAndASecondStartBringsItForward) {
  Program first;
  HWND window = start(first);
  ASSERT_NE(window, nullptr);
  // The value is formatted with settings::handleText so it compares with what the program stored
  // in the same text form.
  const std::string published = settings::handleText(reinterpret_cast<intptr_t>(window));
  EXPECT_EQ(store_.readString(keys::kRoot, keys::kMain, keys::value::kHwnd, "0"), published);

  PostMessageW(window, WM_COMMAND, 1010, 0);  // the close button only hides
  ASSERT_TRUE(waitFor([&] { return !IsWindowVisible(window); }, 10000));
  // The hidden first instance must stay alive, since it is what the second start has to find.
  EXPECT_TRUE(first.running());

  Program second;
  ASSERT_TRUE(second.start(programExe_, ""));
  // The second start shows nothing of its own, at any moment of its life.
  bool secondShowedAWindow = false;
  // Visibility is sampled on every poll until the second process ends, so a window shown only for
  // a moment still counts.
  waitFor([&] {
    secondShowedAWindow = secondShowedAWindow || hasVisibleWindow(second.id());
    return !second.running();
  }, 20000);
  EXPECT_EQ(second.waitForExit(20000), 0);
  EXPECT_FALSE(secondShowedAWindow);
  // The first comes up restored and in front.
  EXPECT_TRUE(waitFor([&] { return IsWindowVisible(window) != FALSE; }, 5000));
  EXPECT_FALSE(IsIconic(window));
  EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == window; }, 5000));
  // The second start must not overwrite the first instance's published handle with its own.
  EXPECT_EQ(store_.readString(keys::kRoot, keys::kMain, keys::value::kHwnd, "0"), published);
  EXPECT_TRUE(first.running());
  exitThroughTray(first, window);
}

TEST_F(TorvaneProgram, BootStartHidesTheWindowAndTheTrayBringsItBack) {
  Program program;
  ASSERT_TRUE(program.start(programExe_, "boot"));
  HWND window = nullptr;
  ASSERT_TRUE(waitFor([&] { return (window = windowOf(program.id(), kTitle)) != nullptr; }, 30000));
  // The window has no WS_VISIBLE while it is set up: what counts is after that.
  ASSERT_TRUE(program.waitForInputIdle(30000));
  ASSERT_TRUE(waitFor([&] { return !IsWindowVisible(window); }, 10000));
  // After the window is hidden, the extra half second checks that nothing later in start-up shows
  // it again.
  Sleep(500);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(program.running());
  // A double click on the tray icon (its callback message) shows it.
  PostMessageW(window, 0x1105, 160, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(waitFor([&] { return IsWindowVisible(window) != FALSE; }, 10000));
  exitThroughTray(program, window);

  // Other letter case, or more words, is a normal start.
  for (const char* arguments : {"Boot", "boot now"}) {
    Program visible;
    HWND shown = start(visible, arguments);
    ASSERT_NE(shown, nullptr);
    // A second's wait lets any delayed hide happen, so a visible window here proves "Boot" and
    // "boot now" start normally.
    Sleep(1000);
    EXPECT_TRUE(IsWindowVisible(shown)) << arguments;
    exitThroughTray(visible, shown);
  }
}

TEST_F(TorvaneProgram, QuickScanListsWhatItFindsAndTheRemedyRemovesIt) {
  const std::string dropper = fixtures_.file("dropper.exe");
  // A non-ASCII name with a space and an upper-case extension; the result row below must show it
  // unchanged.
  const std::string library = fixtures_.file("악성 라이브러리.DLL");
  testing_support::writeFile(dropper, "MZ dropper");
  testing_support::writeFile(library, "MZ library");
  // The registry value the second definition names is created so the scan has a registry hit to
  // report.
  ASSERT_TRUE(store_.writeString(platform::RootKey::CurrentUser, keyPath_, "run", "payload"));
  // The first definition names one file; the second names one file and the registry value, giving
  // the three hits the message expects.
  scan::Definition first{"Trojan.Dropper", "트로이목마", {{dropper, "default", scan::kind::kFile}}, {}, 0};
  scan::Definition second{"Worm.Library", "웜", {{library, "10", scan::kind::kFile}},
                          {{"HKEY_CURRENT_USER", keyPath_, "run", "payload", "레지값"}}, 0};
  writeDatabase({first, second});
  // Both options are set before the program starts, so the scan page finds them already in place.
  store_.writeString(keys::kRoot, keys::kMain, keys::value::kQuickScan, "1");
  store_.writeString(keys::kRoot, keys::kMain, keys::value::kFullScan, "0");

  Program program;
  HWND window = start(program);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_COMMAND, 1012, 0);  // the scan page
  std::string caption;
  const std::string message = clickAndAnswer(window, 1021, &caption);
  // rfind with position 0 is a prefix test: the seconds after "00:00:" vary, so only the text
  // before them is compared.
  EXPECT_EQ(message.rfind("악성코드 검사를 완료 하였습니다.  \n\n검사결과 : 3 개의 악성코드가 발견 되었습니다. "
                          "\n\n검사시간 : 00:00:",
                          0),
            0u)
      << message;
  EXPECT_EQ(caption, "torvane");
  // Four columns are read per row; the expected rows put the registry hit first and the second
  // definition's hits before the first's.
  const auto rows = remoteListRows(GetDlgItem(window, 1025), 4);
  const std::vector<std::vector<std::string>> expected = {
      {"Worm.Library", "HKEY_CURRENT_USER\\" + keyPath_ + "/run/payload", "웜", "레지값"},
      {"Worm.Library", library, "웜", "파일"},
      {"Trojan.Dropper", dropper, "트로이목마", "파일"},
  };
  EXPECT_EQ(rows, expected);
  // Any stored date other than the default shows the scan recorded when it ran.
  EXPECT_NE(store_.readString(keys::kRoot, keys::kMain, keys::value::kLastScanDate, keys::kDefault),
            keys::kDefault);

  // The remedy must empty the list, delete both files and remove the registry value.
  EXPECT_EQ(clickAndAnswer(window, 1023), "악성코드 치료를 완료 하였습니다.");
  EXPECT_TRUE(remoteListRows(GetDlgItem(window, 1025), 4).empty());
  EXPECT_EQ(GetFileAttributesW(w(dropper).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(w(library).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(store_.valueExists(platform::RootKey::CurrentUser, keyPath_, "run"));
  exitThroughTray(program, window);
}

TEST_F(TorvaneProgram, ToolsPagesShowTheSampleBlockListProcessesStartupAndAddOns) {
  const char* sample = std::getenv("TORVANE_KILLBIT_SAMPLE");
  ASSERT_NE(sample, nullptr);
  ASSERT_TRUE(CopyFileW(w(testing_support::windowsPathOfHostPath(sample)).c_str(),
                        w(folder_.file(tools::kKillbitFileName)).c_str(), FALSE));
  const std::vector<std::string> classes = {"{91F6A2D4-0C7B-4E15-B3A9-5D8E6C1F2A04}",
                                            "{C35D0F17-9A42-4B8E-A6D0-48B7E21F9C03}",
                                            "{2E94B6C8-51AF-4C3E-8D27-6F1A09C3B502}",
                                            "{7A0C1E52-3B9D-4F60-9C11-0D5E2A7B4F01}"};
  // A store on the 32-bit registry view, because the blocks are checked in both views.
  win32::Win32Registry view32(win32::RegistryView::Bits32);
  settings::RegistryStore store32(view32);
  auto killBitKey = [](const std::string& id) { return std::string(tools::kActiveXCompatibility) + id; };
  for (const auto& id : classes) {
    // Removing the keys in both views first makes the page start at 0 of 4 blocked.
    store_.deleteKey(keys::kRoot, killBitKey(id), true);
    store32.deleteKey(keys::kRoot, killBitKey(id), true);
  }
  // A Run entry named after this process gives the start-up page a known row to find; it is
  // removed at the end.
  const char* run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::string entry = "TorvaneE2E_" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(store_.writeString(platform::RootKey::CurrentUser, run, entry, "C:\\e2e.exe"));

  Program program;
  HWND window = start(program);
  ASSERT_NE(window, nullptr);
  auto show = [&](int tab) {
    PostMessageW(window, WM_COMMAND, tab, 0);
    // Half a second lets the page fill its list before it is read.
    Sleep(500);
  };
  show(1043);
  const auto rows = remoteListRows(GetDlgItem(window, 1048), 3);
  // Every row shows the same state text, matching the count of 0 blocked read next.
  const std::vector<std::vector<std::string>> expected = {
      {"SpeedDial Plugin", classes[0], "해제"},
      {"Lucky Coupon Bar", classes[1], "해제"},
      {"FreeWallpaper Loader", classes[2], "해제"},
      {"QuickToolbar Helper", classes[3], "해제"},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(remoteText(GetDlgItem(window, 1033)), "현재 4개 중 0개가 차단 상태입니다.");
  EXPECT_EQ(clickAndAnswer(window, 1049), "ActiveX 차단을 완료 하였습니다.");
  for (const auto& id : classes) {
    // Each class key must hold compatibility flags 1024 in both the default and the 32-bit view.
    EXPECT_EQ(store_.readDword(keys::kRoot, killBitKey(id), tools::kCompatibilityFlags, 0), 1024u) << id;
    EXPECT_EQ(store32.readDword(keys::kRoot, killBitKey(id), tools::kCompatibilityFlags, 0), 1024u) << id;
  }
  EXPECT_EQ(remoteText(GetDlgItem(window, 1033)), "현재 4개 중 4개가 차단 상태입니다.");

  show(1044);
  const auto processes = remoteListRows(GetDlgItem(window, 1051), 3);
  EXPECT_NE(std::find(processes.begin(), processes.end(), std::vector<std::string>{"torvane.exe", "", "실행"}),
            processes.end());
  show(1045);
  // The start-up page is read from the same list control, id 1051, as the process page.
  const auto startup = remoteListRows(GetDlgItem(window, 1051), 3);
  EXPECT_NE(std::find(startup.begin(), startup.end(),
                      std::vector<std::string>{entry, "C:\\e2e.exe",
                                               "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"}),
            startup.end());
  show(1046);
  // Only the prefix is compared, since the count of installed plug-ins depends on the machine.
  EXPECT_EQ(remoteText(GetDlgItem(window, 1033)).rfind("현재 설치된 IE 플러그인 : ", 0), 0u);
  show(1042);
  // Again a prefix test, as the search result after it depends on the machine.
  EXPECT_EQ(clickAndAnswer(window, 1036).rfind("윈도우 최적화를 완료하였습니다. \n\n검색결과 : ", 0), 0u);
  exitThroughTray(program, window);

  // The Run entry and the keys in both views are removed so they do not stay in the user's
  // registry.
  store_.deleteValue(platform::RootKey::CurrentUser, run, entry);
  for (const auto& id : classes) {
    store_.deleteKey(keys::kRoot, killBitKey(id), true);
    store32.deleteKey(keys::kRoot, killBitKey(id), true);
  }
}

// Whether any process runs the agent program.
bool agentProcessRuns() {
  // Names are compared case-insensitively, and the loop stops at the first process whose file name
  // is Wardsel.exe.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{sizeof entry};
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
    found = lstrcmpiW(entry.szExeFile, L"Wardsel.exe") == 0;
  CloseHandle(snapshot);
  return found;
}

// The agent torvane.exe starts is still coming up when the program ends at
// once: the exit waits for it and closes it too, so no agent outlives it.
TEST_F(TorvaneProgram, AnExitWhileItsAgentStartsStillEndsTheAgent) {
  // With RealTime set to 1 the program starts its agent; the exit is posted as soon as the window
  // exists, without waiting for input idle, so the agent is still coming up.
  store_.writeString(keys::kRoot, keys::kMain, keys::value::kRealTime, "1");
  Program program;
  ASSERT_TRUE(program.start(programExe_, ""));
  HWND window = nullptr;
  ASSERT_TRUE(waitFor([&] { return (window = windowOf(program.id(), kTitle)) != nullptr; }, 30000));
  PostMessageW(window, WM_COMMAND, 32776, 0);
  EXPECT_EQ(program.waitForExit(20000), 0);
  // Any process named Wardsel.exe still running after 10 s fails the test, not only the one this
  // program started.
  EXPECT_TRUE(waitFor([] { return !agentProcessRuns(); }, 10000)) << "an agent outlived the program";
  store_.deleteValue(keys::kRoot, keys::kMain, keys::value::kRealTime);
}

TEST_F(TorvaneProgram, ExitFromTheTrayEndsTheAgent) {
  Program agent;
  // The agent is started here on its own before the program, so the test shows the program's exit
  // ends an agent it did not start itself.
  ASSERT_TRUE(agent.start(agentExe_, ""));
  ASSERT_TRUE(waitFor([&] { return windowOf(agent.id(), kAgentTitle) != nullptr; }, 30000));
  Program program;
  HWND window = start(program);
  ASSERT_NE(window, nullptr);
  exitThroughTray(program, window);
  // The agent must end with exit code 0 within 20 s of the program's exit.
  EXPECT_EQ(agent.waitForExit(20000), 0);
}

}  // namespace
