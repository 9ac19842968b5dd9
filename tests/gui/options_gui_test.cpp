// The options page of the main window made in this process from the real
// resources: the boxes as the loader set them, and the scan-location dialog
// that the "ScanPath" box opens (default, typed, empty and cancelled
// locations). Screenshots of the page and the dialog.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "app/win32/main_window.h"
#include "common/text.h"
#include "gui/gui_harness.h"
#include "platform/win32/win32_registry.h"
#include "settings/key_layout.h"
#include "settings/win32/logon_task.h"
#include "support/screenshot.h"
#include "ui/common_controls.h"

namespace {

const char* const kTouchedValues[] = {keys::value::kHwnd, keys::value::kScanPath, keys::value::kScanLocation,
                                      keys::value::kRealTime, keys::value::kRealTimeMsg, keys::value::kTweakOptions,
                                      keys::value::kAutoRun, "ServerUrl"};

class OptionsGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::useCommonControls();  // as the main window does before its pages are set up
    for (const char* name : kTouchedValues) store_.deleteValue(keys::kRoot, keys::kMain, name);
    // No agent, no notices, and a server address nothing answers.
    set(keys::value::kRealTime, "0");
    set(keys::value::kRealTimeMsg, "0");
    set("ServerUrl", "http://127.0.0.1:9");
  }
  void TearDown() override {
    window_.reset();
    settings::deleteLogonTask();
    store_.deleteValue(platform::RootKey::CurrentUser, keys::kRun, keys::kRunEntryName);
    for (const char* name : kTouchedValues) store_.deleteValue(keys::kRoot, keys::kMain, name);
  }
  void set(const char* name, const char* text) { store_.writeString(keys::kRoot, keys::kMain, name, text); }
  std::string stored(const char* name) { return store_.readString(keys::kRoot, keys::kMain, name, "(absent)"); }
  HWND open() {
    window_ = std::make_unique<app::MainWindow>("");
    HWND w = window_->create();
    gui::pump(300);
    return w;
  }
  // Clicks the "ScanPath" box and runs `handle` with the dialog it opens.
  bool withScanLocationDialog(HWND w, const std::function<void(HWND)>& handle) {
    const DWORD thread = GetCurrentThreadId();
    return gui::whileShown(
        w, WM_COMMAND, 1076, 0, [&] { return gui::findThreadWindow(thread, L"#32770", w); }, handle);
  }

  std::unique_ptr<app::MainWindow> window_;
  win32::Win32Registry registry_;
  settings::RegistryStore store_{registry_};
};

TEST_F(OptionsGui, PageShowsTheLoadedOptions) {
  set(keys::value::kScanPath, "word");
  HWND w = open();
  SendMessageW(w, WM_COMMAND, 1047, 0);
  gui::pump(200);
  for (int box : {1055, 1056, 1057, 1058, 1059, 1076, 1084, 1085})
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(w, box))) << box;
  EXPECT_EQ(SendDlgItemMessageW(w, 1059, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendDlgItemMessageW(w, 1085, BM_GETCHECK, 0, 0), BST_CHECKED) << "absent TweakOptions is on";
  EXPECT_EQ(SendDlgItemMessageW(w, 1076, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(stored(keys::value::kScanPath), "0") << "another word is rewritten as 0";
  testing_support::saveScreenshot(w, "options_page");
}

// The heading is the options page's own, whatever page showed before and
// whichever way the page is entered.
TEST_F(OptionsGui, EnteringThePageShowsItsHeading) {
  const std::string heading = "아래 선택하고자 하는 항목을 클릭하시면 환경설정 값이 바로 적용됩니다.";
  struct Route {
    int before;  // the page shown first (0: the information page)
    int enter;   // tab 1047 or tray command 32781
  };
  const Route routes[] = {{0, 1047}, {1042, 1047}, {1043, 1047}, {1045, 32781}, {1014, 32781}};
  HWND w = open();
  for (const Route& r : routes) {
    SCOPED_TRACE(std::to_string(r.before) + " then " + std::to_string(r.enter));
    SendMessageW(w, WM_COMMAND, r.before ? r.before : 1011, 0);
    gui::pump(100);
    SendMessageW(w, WM_COMMAND, r.enter, 0);
    gui::pump(100);
    EXPECT_EQ(window_->page(), shell::Page::Options);
    EXPECT_EQ(gui::controlText(w, 1033), heading);
  }
  testing_support::saveScreenshot(w, "options_heading");
}

TEST_F(OptionsGui, ScanLocationDialogWritesOnlyOnApply) {
  set(keys::value::kScanPath, "0");
  HWND w = open();
  std::string shown;
  ASSERT_TRUE(withScanLocationDialog(w, [&](HWND dialog) {
    shown = gui::controlText(dialog, 1077);
    testing_support::saveScreenshot(dialog, "scan_location_dialog");
    SetDlgItemTextW(dialog, 1077, text::widen("D:\\사진 모음").c_str());
    SendMessageW(GetDlgItem(dialog, 1082), BM_CLICK, 0, 0);
  }));
  EXPECT_EQ(shown, "C:\\") << "\"default\" shows C:\\";
  EXPECT_EQ(stored(keys::value::kScanLocation), "D:\\사진 모음");
  EXPECT_EQ(stored(keys::value::kScanPath), "1");

  SendMessageW(w, WM_COMMAND, 1076, 0);  // off: no dialog
  gui::pump(100);
  EXPECT_EQ(stored(keys::value::kScanPath), "0");

  // On again: "use the default" puts C:\ in the box; cancel writes nothing.
  ASSERT_TRUE(withScanLocationDialog(w, [&](HWND dialog) {
    shown = gui::controlText(dialog, 1077);
    SendMessageW(GetDlgItem(dialog, 1081), BM_CLICK, 0, 0);
    EXPECT_EQ(gui::controlText(dialog, 1077), "C:\\");
    SendMessageW(GetDlgItem(dialog, 1079), BM_CLICK, 0, 0);
  }));
  EXPECT_EQ(shown, "D:\\사진 모음");
  EXPECT_EQ(stored(keys::value::kScanLocation), "D:\\사진 모음");
  EXPECT_EQ(stored(keys::value::kScanPath), "1");

  // An empty text is stored empty.
  SendMessageW(w, WM_COMMAND, 1076, 0);
  ASSERT_TRUE(withScanLocationDialog(w, [&](HWND dialog) {
    SetDlgItemTextW(dialog, 1077, L"");
    SendMessageW(GetDlgItem(dialog, 1082), BM_CLICK, 0, 0);
  }));
  EXPECT_EQ(stored(keys::value::kScanLocation), "");
}

// Start with Windows is the logon task: the box shows whether it exists, a
// click adds or removes it, and the Run value an older version wrote becomes
// the task at start-up.
TEST_F(OptionsGui, StartWithWindowsBoxFollowsTheLogonTask) {
  ASSERT_EQ(settings::deleteLogonTask(), S_OK);
  store_.writeString(platform::RootKey::CurrentUser, keys::kRun, keys::kRunEntryName, "\"C:\\Old\\torvane.exe\" boot");
  HWND w = open();
  EXPECT_FALSE(store_.valueExists(platform::RootKey::CurrentUser, keys::kRun, keys::kRunEntryName));
  EXPECT_TRUE(settings::logonTaskExists());
  EXPECT_EQ(SendDlgItemMessageW(w, 1056, BM_GETCHECK, 0, 0), BST_CHECKED);

  SendMessageW(w, WM_COMMAND, 1056, 0);
  gui::pump(100);
  EXPECT_FALSE(settings::logonTaskExists());
  EXPECT_EQ(SendDlgItemMessageW(w, 1056, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(stored(keys::value::kAutoRun), "0");

  SendMessageW(w, WM_COMMAND, 32787, 0);  // the tray command
  gui::pump(100);
  EXPECT_TRUE(settings::logonTaskExists());
  EXPECT_EQ(SendDlgItemMessageW(w, 1056, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(stored(keys::value::kAutoRun), "1");
  EXPECT_FALSE(store_.valueExists(platform::RootKey::CurrentUser, keys::kRun, keys::kRunEntryName))
      << "no Run value is written";
}

// Turning "TweakOptions" on opens the file-type dialog over the window;
// turning it off opens nothing.
TEST_F(OptionsGui, TweakOptionsBoxOpensTheFileTypeDialog) {
  set(keys::value::kTweakOptions, "0");
  HWND w = open();
  const DWORD thread = GetCurrentThreadId();
  HWND owner = nullptr;
  ASSERT_TRUE(gui::whileShown(
      w, WM_COMMAND, 1085, 0, [&] { return gui::findThreadWindow(thread, L"#32770", w); },
      [&](HWND dialog) {
        owner = GetWindow(dialog, GW_OWNER);
        EXPECT_TRUE(GetDlgItem(dialog, 1086) != nullptr) << "the file-type list";
        PostMessageW(dialog, WM_COMMAND, 1010, 0);  // its close button
      }));
  EXPECT_EQ(owner, w);
  EXPECT_EQ(stored(keys::value::kTweakOptions), "1");
  SendMessageW(w, WM_COMMAND, 1085, 0);
  gui::pump(100);
  EXPECT_EQ(stored(keys::value::kTweakOptions), "0");
  EXPECT_EQ(gui::findThreadWindow(thread, L"#32770", w), nullptr);
}

}  // namespace
