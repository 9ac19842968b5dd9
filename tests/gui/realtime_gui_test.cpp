// The alert window and the trusted-zone manager made in this process from
// the real resources, opened as the main window opens them (an agent alert,
// command 32785) and driven as a user would: every control where it
// belongs, the item shown, what each answer writes, deletes and says.
// Screenshots of both windows in both of their kinds.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "agent/agent_channel.h"
#include "common/text.h"
#include "gui/main_window_fixture.h"
#include "realtime/win32/real_time_front_end.h"
#include "support/remote_window.h"
#include "support/temp_dir.h"

namespace {

namespace ch = agent::channel;
using platform::RootKey;

// Drives the real-time alert window and the trusted-zone manager inside this process against the
// real registry. SetUp writes "0" to the real-time switch, empties the confidence channel key and
// stores the AgentStandIn's message-only window as the agent's handle, so every trust reset posted
// by the code under test is counted there. Each alert test writes a pending item with pendingFile
// or pendingStartup, raises it through alert(), which sends the agent alert to the main window and
// returns the newest AgentAlertDialog, and answers it with press or a bare WM_COMMAND. The manager
// tests open it with command 32785 and read its list and message boxes while it is up.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunValue = "TorvaneGuiRealTime";

// Stands in for the agent's window: counts the trust resets it is posted.
class AgentStandIn {
 public:
  // Registers a class whose procedure bumps the static counter on each trust reset, then makes a
  // message-only window (HWND_MESSAGE) of it, which receives posted messages but is never shown. A
  // second registration in the same process fails because the class already exists, but
  // CreateWindowW still finds the class registered the first time.
  AgentStandIn() {
    WNDCLASSW c{};
    c.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      // The lambda captures nothing, so it converts to a plain WNDPROC; that is why the counter it
      // touches must be static.
      if (m == agent::kWmAgentTrustReset) ++resets;
      return DefWindowProcW(w, m, wp, lp);
    };
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"TorvaneGuiAgentStandIn";
    RegisterClassW(&c);
    window = CreateWindowW(c.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, c.hInstance, nullptr);
    // Reset on each construction, so each fixture counts only the resets of its own test.
    resets = 0;
  }
  ~AgentStandIn() { DestroyWindow(window); }
  HWND window;
  static inline int resets = 0;
};

// What press saw: the message box's static text, and whether any box appeared at all.
struct Box {
  std::string text;
  bool seen = false;
};

class RealTimeGui : public gui::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The channel is emptied before the agent handle is stored, so no pending item left by an
    // earlier run reaches the first alert.
    store_.writeString(keys::kRoot, keys::kMain, keys::value::kRealTime, "0");
    clearChannel();
    // Stored as text; this is the window the code under test posts trust resets to, so they land
    // in AgentStandIn instead of a real agent.
    store_.writeString(keys::kRoot, keys::kMain, keys::value::kHwndAgent,
                       settings::handleText(reinterpret_cast<intptr_t>(agent_.window)));
  }
  void TearDown() override {
    // The base teardown runs first because closing the main window writes the channel flags back
    // to "0" (see the unanswered-window test); clearing the channel afterwards removes those
    // writes too.
    MainWindowFixture::TearDown();
    clearChannel();
    for (const char* name : {keys::value::kRealTime, keys::value::kHwndAgent, keys::value::kHwnd})
      store_.deleteValue(keys::kRoot, keys::kMain, name);
    store_.deleteValue(RootKey::CurrentUser, kRunKey, kRunValue);
    store_.deleteValue(RootKey::LocalMachine, kRunKey, kRunValue);
  }
  // The recursive delete removes the confidence key with every channel value that set and get
  // touch.
  void clearChannel() { store_.deleteKey(keys::kRoot, keys::kConfidence, true); }
  void set(const char* name, const std::string& text) { store_.writeString(keys::kRoot, keys::kConfidence, name, text); }
  // Missing values read as "(absent)", so a flag that was never written is told apart from one
  // reset to "0".
  std::string get(const char* name) { return store_.readString(keys::kRoot, keys::kConfidence, name, "(absent)"); }

  // The kFile flag is written last, after every field the alert window reads, and kFileCheck is
  // set too; answers reset both to "0".
  void pendingFile(const std::string& path, const std::string& size) {
    set(ch::kFileCheck, "1");
    set(ch::kFileTime, "2026.12.12, 21:05:09");
    set(ch::kFileObject, "Trojan.GuiTest");
    set(ch::kFileName, path);
    set(ch::kFileSize, size);
    set(ch::kFile, "1");
  }
  // kRegPath is the Run value's data, then "#", then the root and the Run key path; the block test
  // puts a "#" inside the data to show that the root is taken after the last marker.
  void pendingStartup(const std::string& data, const char* root) {
    set(ch::kRegTime, "12/12/2026  21:05:09");
    set(ch::kRegName, kRunValue);
    set(ch::kRegObject, "Startup registry");
    set(ch::kRegPath, data + "#" + root + "\\" + kRunKey);
    set(ch::kReg, "1");
  }

  // The agent's alert reaches the main window; the newest alert window.
  realtime::AgentAlertDialog& alert() {
    // The windows of existing alerts are recorded first, so the check below proves that the newest
    // entry is a new window and not a reused one.
    std::vector<HWND> before;
    for (const auto& a : window_->realTime().alerts()) before.push_back(a->window());
    // The main window's handler must reply 1 to the agent alert.
    EXPECT_EQ(SendMessageW(window_->window(), agent::kWmAgentAlert, 0, 0), 1);
    // Pumping lets the new dialog be created and filled before its controls are read.
    gui::pump(200);
    const auto& alerts = window_->realTime().alerts();
    EXPECT_FALSE(alerts.empty());
    EXPECT_EQ(std::count(before.begin(), before.end(), alerts.back()->window()), 0) << "a new window";
    // The reference points into the front end's list and is valid only until answered windows are
    // dropped, which the next alert() does.
    return *alerts.back();
  }
  // Presses `button` of `dialog` and answers the message box it shows.
  Box press(HWND dialog, int button) {
    // whileShown sends the button's WM_COMMAND and looks for a window owned by the dialog. The
    // callback reads the box's static (id 0xFFFF) and posts IDOK to end its modal loop. If no box
    // appears, seen stays false and text stays empty.
    Box box;
    gui::whileShown(
        dialog, WM_COMMAND, button, 0, [&] { return testing_support::findOwnedWindow(dialog); },
        [&](HWND shown) {
          box.text = gui::controlText(shown, 0xFFFF);
          box.seen = true;
          PostMessageW(shown, WM_COMMAND, IDOK, 0);
        });
    return box;
  }

  AgentStandIn agent_;
  win32::Win32Registry registry_;
  settings::RegistryStore store_{registry_};
};

RECT clientPlace(HWND dialog, int id) {
  // GetWindowRect gives screen coordinates; MapWindowPoints with a null source converts both
  // corners, the RECT viewed as two POINTs, into the dialog's client frame, which is the frame the
  // expected rectangles use.
  RECT r;
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void expectPlace(HWND dialog, int id, RECT want) {
  // Exact match only: {60, 130, 336, 143} is a control 276 wide and 13 high, 60 from the left and
  // 130 from the top.
  const RECT r = clientPlace(dialog, id);
  EXPECT_TRUE(r.left == want.left && r.top == want.top && r.right == want.right && r.bottom == want.bottom)
      << id << " is at " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, id))) << id;
}

std::string toolTipOf(HWND dialog, int id) {
  // "(none)" covers both a control without a HoverButton and a button without tip text.
  const auto* button = ui::HoverButton::of(GetDlgItem(dialog, id));
  return button && button->toolTipText() ? *button->toolTipText() : "(none)";
}

TEST_F(RealTimeGui, AlertWindowShowsTheFileItemWithEveryControlInPlace) {
  open();
  pendingFile("C:\\다운로드\\evil.exe", "1234");
  realtime::AgentAlertDialog& a = alert();
  HWND w = a.window();
  ASSERT_TRUE(w);
  EXPECT_TRUE(IsWindowVisible(w));
  // The alert must be topmost and unowned, 400x300 and centred on the primary screen; on a
  // 1920x1080 screen its frame starts at (760, 390).
  EXPECT_TRUE(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetWindow(w, GW_OWNER), nullptr) << "no parent";
  RECT frame;
  GetWindowRect(w, &frame);
  EXPECT_EQ(frame.right - frame.left, 400);
  EXPECT_EQ(frame.bottom - frame.top, 300);
  EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - 400) / 2);
  EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - 300) / 2);

  // Three labels 30 pixels apart, three answer buttons 67 pixels apart on one row, and the close
  // button at the top right.
  expectPlace(w, 1068, {60, 130, 336, 143});
  expectPlace(w, 1069, {60, 160, 336, 173});
  expectPlace(w, 1070, {60, 190, 336, 203});
  expectPlace(w, 1073, {180, 270, 230, 286});
  expectPlace(w, 1075, {247, 270, 297, 286});
  expectPlace(w, 1074, {314, 270, 364, 286});
  expectPlace(w, 1010, {370, 10, 387, 26});
  EXPECT_EQ(toolTipOf(w, 1073), "신뢰영역에 추가하기");
  EXPECT_EQ(toolTipOf(w, 1075), "차단하기");
  EXPECT_EQ(toolTipOf(w, 1074), "허용하기");
  EXPECT_EQ(toolTipOf(w, 1010), "닫기");

  EXPECT_EQ(gui::controlText(w, 1068), "Time : 2026.12.12, 21:05:09");
  EXPECT_EQ(gui::controlText(w, 1069), "Object : Trojan.GuiTest");
  EXPECT_EQ(gui::controlText(w, 1070), "Name : C:\\다운로드\\evil.exe");
  testing_support::saveScreenshot(w, "alert_file");

  // The payload was read once: a newer write does not change the open window.
  set(ch::kFileName, "C:\\other.exe");
  gui::pump(100);
  EXPECT_EQ(gui::controlText(w, 1070), "Name : C:\\다운로드\\evil.exe");
}

// With both flags set, the window shows the startup item and not the file.
TEST_F(RealTimeGui, AlertWindowShowsTheStartupItemWhenBothArePending) {
  open();
  pendingFile("C:\\evil.exe", "10");
  pendingStartup("C:\\run.exe", "HKEY_CURRENT_USER");
  HWND w = alert().window();
  EXPECT_EQ(gui::controlText(w, 1068), "Time : 12/12/2026  21:05:09");
  EXPECT_EQ(gui::controlText(w, 1069), "Object : Startup registry");
  EXPECT_EQ(gui::controlText(w, 1070), std::string("Name : ") + kRunValue);
  testing_support::saveScreenshot(w, "alert_startup");
}

// Nothing is pending, so the labels keep the default texts of the resource template.
TEST_F(RealTimeGui, WithNothingPendingTheLabelsKeepTheirTemplateTexts) {
  open();
  HWND w = alert().window();
  EXPECT_EQ(gui::controlText(w, 1068), "Time : 00:00:00");
  EXPECT_EQ(gui::controlText(w, 1069), "Object : none");
  EXPECT_EQ(gui::controlText(w, 1070), "Name : none");
}

TEST_F(RealTimeGui, ConfidenceTrustsTheFileAndTellsTheAgent) {
  open();
  pendingFile("C:\\trust\\me.exe", "77");
  realtime::AgentAlertDialog& a = alert();
  HWND w = a.window();
  // 1073 trusts the item. The file path becomes a value name under kConfidenceFile with the size
  // as its data, and both file flags go back to "0".
  const Box box = press(w, 1073);
  EXPECT_EQ(box.text, "해당 항목을 신뢰영역에 추가하였습니다.");
  EXPECT_EQ(store_.readString(keys::kRoot, keys::kConfidenceFile, "C:\\trust\\me.exe", "(absent)"), "77");
  EXPECT_EQ(get(ch::kFile), "0");
  EXPECT_EQ(get(ch::kFileCheck), "0");
  gui::pump(100);
  EXPECT_EQ(AgentStandIn::resets, 1);
  EXPECT_TRUE(a.answered());
  EXPECT_FALSE(IsWindowVisible(w)) << "an answer hides the window";
}

TEST_F(RealTimeGui, TwoAlertsGiveTwoWindowsAndSkippingOneClearsTheFlagsForBoth) {
  open();
  pendingFile("C:\\first.exe", "1");
  realtime::AgentAlertDialog& first = alert();
  pendingStartup("C:\\second.exe", "HKEY_CURRENT_USER");
  realtime::AgentAlertDialog& second = alert();
  ASSERT_NE(first.window(), second.window());
  EXPECT_TRUE(IsWindowVisible(first.window()));
  EXPECT_TRUE(IsWindowVisible(second.window()));
  // Skip (1074) clears the flags of both kinds, not only this window's file flags, and posts no
  // trust reset.
  SendMessageW(first.window(), WM_COMMAND, 1074, 0);  // Skip: no message
  EXPECT_FALSE(IsWindowVisible(first.window()));
  EXPECT_EQ(get(ch::kFile), "0");
  EXPECT_EQ(get(ch::kFileCheck), "0");
  EXPECT_EQ(get(ch::kReg), "0");
  EXPECT_EQ(AgentStandIn::resets, 0);
  // The close button of the second answers as Skip does.
  set(ch::kReg, "1");
  SendMessageW(second.window(), WM_COMMAND, 1010, 0);
  EXPECT_EQ(get(ch::kReg), "0");
  // The next alert lets the answered windows go.
  alert();
  EXPECT_EQ(window_->realTime().alerts().size(), 1u);
}

TEST_F(RealTimeGui, AnUnansweredWindowClearsTheFlagsWhenTheMainWindowCloses) {
  open();
  pendingFile("C:\\pending.exe", "1");
  alert();
  ASSERT_EQ(get(ch::kFile), "1");
  // Destroying the main window with the alert still unanswered writes both flags to "0", kReg
  // included, although only a file was pending.
  window_.reset();
  EXPECT_EQ(get(ch::kFile), "0");
  EXPECT_EQ(get(ch::kReg), "0");
}

TEST_F(RealTimeGui, BlockDeletesTheFileOrSaysItCouldNot) {
  testing_support::TempDir folder;
  const std::string loose = folder.file("loose.exe"), held = folder.file("held.exe");
  testing_support::writeFile(loose, "MZ");
  testing_support::writeFile(held, "MZ");
  // Read sharing only, without delete sharing, so the file cannot be deleted while this handle is
  // open and the second block must fail.
  HANDLE lock = CreateFileW(text::widen(held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  open();

  pendingFile(loose, "2");
  Box box = press(alert().window(), 1075);
  EXPECT_EQ(box.text, "해당 항목을 차단하였습니다.");
  // INVALID_FILE_ATTRIBUTES means the file no longer exists.
  EXPECT_EQ(GetFileAttributesW(text::widen(loose).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(get(ch::kFile), "0");

  pendingFile(held, "2");
  box = press(alert().window(), 1075);
  EXPECT_EQ(box.text, "해당 항목을 차단하지 못하였습니다.\n파일을 삭제할 수 없습니다.");
  EXPECT_NE(GetFileAttributesW(text::widen(held).c_str()), INVALID_FILE_ATTRIBUTES);
  // The flag is cleared even though the block failed.
  EXPECT_EQ(get(ch::kFile), "0");
  CloseHandle(lock);
}

TEST_F(RealTimeGui, BlockRemovesTheRunValueFromTheRootAfterTheLastMarker) {
  for (const char* root : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"}) {
    const RootKey key = std::string(root) == "HKEY_CURRENT_USER" ? RootKey::CurrentUser : RootKey::LocalMachine;
    const RootKey other = key == RootKey::CurrentUser ? RootKey::LocalMachine : RootKey::CurrentUser;
    store_.writeString(key, kRunKey, kRunValue, "C:\\a#b.exe /x");
    // The same value under the other root proves that block deletes only under the root named
    // after the last "#".
    store_.writeString(other, kRunKey, kRunValue, "C:\\a#b.exe /x");
    open();
    pendingStartup("C:\\a#b.exe /x", root);  // the data holds a "#" of its own
    const Box box = press(alert().window(), 1075);
    EXPECT_EQ(box.text, "해당 항목을 차단하였습니다.") << root;
    EXPECT_FALSE(store_.valueExists(key, kRunKey, kRunValue)) << root;
    EXPECT_TRUE(store_.valueExists(other, kRunKey, kRunValue)) << "the other root keeps its value";
    EXPECT_EQ(get(ch::kReg), "0");
    store_.deleteValue(other, kRunKey, kRunValue);
    // The window is destroyed so the next pass's open() starts a fresh main window.
    window_.reset();
  }
}

// ---- The trusted-zone manager -------------------------------------------

std::vector<std::string> rowsOf(HWND list) {
  std::vector<std::string> rows;
  const int n = ListView_GetItemCount(list);
  for (int i = 0; i < n; ++i) {
    wchar_t buffer[520] = L"";
    // Column 0 only, into a 520-character buffer; longer texts come back cut short.
    ListView_GetItemText(list, i, 0, buffer, 520);
    rows.push_back(text::narrow(buffer));
  }
  return rows;
}

// The value names of a key of HKEY_LOCAL_MACHINE, the last enumerated first.
std::vector<std::string> reversedValueNames(const char* keyPath) {
  // Gives the manager's row order: each name is inserted at the front, so the last value
  // RegEnumValueW yields is first. A key that cannot be opened gives an empty list.
  std::vector<std::string> names;
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, text::widen(keyPath).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return names;
  wchar_t name[512];
  for (DWORD i = 0;; ++i) {
    // Reset on each pass because RegEnumValueW overwrites length with the name's length, which
    // then bounds the string_view without the terminator.
    DWORD length = 512;
    if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.insert(names.begin(), text::narrow(std::wstring_view(name, length)));
  }
  RegCloseKey(key);
  return names;
}

// The manager's message box after `button`: its text, OK pressed.
std::string pressInManager(HWND dialog, int button) {
  // Posted, so this caller does not block; the box is then found by polling for a window owned by
  // the dialog, 500 tries of 10 ms.
  PostMessageW(dialog, WM_COMMAND, button, 0);
  HWND box = nullptr;
  for (int i = 0; i < 500 && !(box = testing_support::findOwnedWindow(dialog)); ++i) Sleep(10);
  if (!box) return "(no message)";
  // A short pause before the box's text is read from another thread.
  Sleep(50);
  const std::string text = testing_support::remoteText(GetDlgItem(box, 0xFFFF));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  // Waits for the box to be destroyed, so the next step finds the dialog active again.
  for (int i = 0; i < 500 && IsWindow(box); ++i) Sleep(10);
  return text;
}

TEST_F(RealTimeGui, TrustedZoneManagerListsBothKindsAndDeletesOnlyTheCheckedOnes) {
  // The startup names' order is taken from the registry before the manager opens, to compare with
  // its rows.
  for (const char* path : {"C:\\t\\one.exe", "C:\\t\\two.exe", "C:\\t\\three.exe"})
    store_.writeString(keys::kRoot, keys::kConfidenceFile, path, "default");
  for (const char* name : {"RunA", "RunB"}) store_.writeString(keys::kRoot, keys::kConfidenceReg, name, "1");
  const std::vector<std::string> regBefore = reversedValueNames(keys::kConfidenceReg);
  HWND main = open();
  std::vector<std::string> fileRows, regRows, afterDelete;
  std::string nothingChecked, deleted;
  bool closed = false;
  const bool shown = gui::whileShown(
      main, WM_COMMAND, 32785, 0, [&] { return testing_support::findOwnedWindow(main); },
      [&](HWND dialog) {
        RECT frame;
        GetWindowRect(dialog, &frame);
        EXPECT_EQ(frame.right - frame.left, 500);
        EXPECT_EQ(frame.bottom - frame.top, 400);
        // List, close, delete (1037), OK (1030) and the two mode buttons 1071 and 1072, all placed
        // in the 500x400 frame.
        expectPlace(dialog, 1064, {28, 127, 470, 354});
        expectPlace(dialog, 1010, {470, 10, 487, 26});
        expectPlace(dialog, 1037, {362, 370, 412, 386});
        expectPlace(dialog, 1030, {417, 366, 471, 390});
        expectPlace(dialog, 1071, {306, 101, 377, 124});
        expectPlace(dialog, 1072, {379, 101, 463, 124});
        EXPECT_EQ(toolTipOf(dialog, 1071), "파일감시");
        EXPECT_EQ(toolTipOf(dialog, 1072), "시작 프로그램 감시");
        HWND list = GetDlgItem(dialog, 1064);
        fileRows = rowsOf(list);
        testing_support::saveScreenshot(dialog, "trusted_zone_file");
        // No row is checked yet, yet delete still shows a box; its text is kept in nothingChecked.
        nothingChecked = pressInManager(dialog, 1037);

        // 1072 switches the same list control to startup mode and refills it.
        SendMessageW(dialog, WM_COMMAND, 1072, 0);
        regRows = rowsOf(list);
        testing_support::saveScreenshot(dialog, "trusted_zone_reg");
        // The header box checks every row.
        HWND header = ListView_GetHeader(list);
        RECT r;
        Header_GetItemRect(header, 0, &r);
        // Eight pixels into the first header item, vertically centred, where its check box is
        // drawn.
        const LPARAM at = MAKELPARAM(r.left + 8, (r.top + r.bottom) / 2);
        SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(header, WM_LBUTTONUP, 0, at);
        deleted = pressInManager(dialog, 1037);
        afterDelete = rowsOf(list);
        // OK (1030) is posted, and the loop waits up to five seconds for the dialog to be
        // destroyed.
        PostMessageW(dialog, WM_COMMAND, 1030, 0);
        for (int i = 0; i < 500 && IsWindow(dialog); ++i) Sleep(10);
        closed = !IsWindow(dialog);
      });
  ASSERT_TRUE(shown);
  EXPECT_EQ(fileRows, reversedValueNames(keys::kConfidenceFile)) << "the last value enumerated is the first row";
  EXPECT_EQ(fileRows.size(), 3u);
  EXPECT_EQ(nothingChecked, "항목을 선택해주세요.");
  EXPECT_EQ(regRows, regBefore);
  EXPECT_EQ(regRows.size(), 2u);
  EXPECT_EQ(deleted, "선택한 항목을 삭제하였습니다.");
  EXPECT_TRUE(afterDelete.empty());
  EXPECT_TRUE(closed);
  gui::pump(100);
  EXPECT_EQ(AgentStandIn::resets, 1) << "one trust reset for the deletion";
  EXPECT_FALSE(store_.valueExists(keys::kRoot, keys::kConfidenceReg, "RunA"));
  EXPECT_FALSE(store_.valueExists(keys::kRoot, keys::kConfidenceReg, "RunB"));
  EXPECT_TRUE(store_.valueExists(keys::kRoot, keys::kConfidenceFile, "C:\\t\\one.exe")) << "File mode untouched";
}

TEST_F(RealTimeGui, TrustedZoneManagerWithoutAnyKeyIsEmpty) {
  HWND main = open();
  // Seeded with a marker, so a list that was never read fails the emptiness check.
  std::vector<std::string> rows{"(not read)"};
  std::string said;
  ASSERT_TRUE(gui::whileShown(
      main, WM_COMMAND, 32785, 0, [&] { return testing_support::findOwnedWindow(main); },
      [&](HWND dialog) {
        rows = rowsOf(GetDlgItem(dialog, 1064));
        said = pressInManager(dialog, 1037);
        // Closed through 1010, the close button, instead of OK.
        PostMessageW(dialog, WM_COMMAND, 1010, 0);
        for (int i = 0; i < 500 && IsWindow(dialog); ++i) Sleep(10);
      }));
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(said, "항목을 선택해주세요.");
  // Delete with nothing checked posts no trust reset.
  EXPECT_EQ(AgentStandIn::resets, 0);
}

}  // namespace
