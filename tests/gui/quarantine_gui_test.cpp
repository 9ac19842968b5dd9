// The quarantine and history window, opened from the tray command and from
// the scan page's button of the real main window: both lists with rows,
// newest first, Restore of a checked item, Delete for good, and the CSV of
// the history.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "common/file_io.h"
#include "common/text.h"
#include "gui/main_window_fixture.h"
#include "history/history_log.h"
#include "history/win32/history_location.h"
#include "quarantine/win32/machine_quarantine.h"
#include "quarantine/win32/quarantine_dialog.h"
#include "support/remote_window.h"
#include "support/temp_dir.h"

namespace {

constexpr int kItems = 1100, kHistory = 1107;

std::string cell(HWND list, int row, int column) {
  wchar_t buffer[520] = L"";
  ListView_GetItemText(list, row, column, buffer, 520);
  return text::narrow(buffer);
}

std::vector<std::string> column(HWND list, int c) {
  std::vector<std::string> out;
  for (int i = 0; i < ListView_GetItemCount(list); ++i) out.push_back(cell(list, i, c));
  return out;
}

// From the helper thread: presses `button` of the window and answers the
// message box it shows (Yes, or OK); the text of the last box.
std::string press(HWND dialog, int button) {
  PostMessageW(dialog, WM_COMMAND, button, 0);
  std::string text = "(no message)";
  for (int answered = 0; answered < 2; ++answered) {
    HWND box = nullptr;
    for (int i = 0; i < 300 && !(box = testing_support::findOwnedWindow(dialog)); ++i) Sleep(10);
    if (!box) break;
    Sleep(50);
    text = testing_support::remoteText(GetDlgItem(box, 0xFFFF));
    const bool question = GetDlgItem(box, IDYES) != nullptr;
    PostMessageW(box, WM_COMMAND, question ? IDYES : IDOK, 0);
    for (int i = 0; i < 500 && IsWindow(box); ++i) Sleep(10);
    if (!question) break;
  }
  return text;
}

class QuarantineGui : public gui::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    for (const auto& r : quarantine_.get().list()) quarantine_.get().remove(r.id);
  }
  void TearDown() override {
    for (const auto& r : quarantine_.get().list()) quarantine_.get().remove(r.id);
    MainWindowFixture::TearDown();
  }
  win32::MachineQuarantine quarantine_;
  testing_support::TempDir dir_;
};

TEST_F(QuarantineGui, BothListsWithRowsRestoreDeleteAndTheHistoryAsCsv) {
  const std::string older = dir_.file("오래된.exe"), newer = dir_.file("새것.exe");
  testing_support::writeFile(older, "MZ old");
  testing_support::writeFile(newer, "MZ new");
  const auto first = quarantine_.get().takeFile({"구형악성", "트로이", older}, older);
  const auto second = quarantine_.get().takeFile({"신형악성", "웜", newer}, newer);
  ASSERT_EQ(second.outcome, quarantine::TakeOutcome::Taken);
  history::HistoryLog log(history::historyDatabasePath());
  ASSERT_TRUE(log.append({0, "tvscan.exe", "finding", "신형악성", newer, "발견"}));
  ASSERT_TRUE(log.append({0, "Wardsel.exe", "alert", "실시간", "C:\\x.exe", "경고"}));

  HWND main = open();
  std::vector<std::string> names, ids, historyNames;
  std::string restored, deleted, csv;
  bool historyShown = false;
  ASSERT_TRUE(gui::whileShown(
      main, WM_COMMAND, 32788, 0, [&] { return testing_support::findOwnedWindow(main); },
      [&](HWND dialog) {
        HWND items = GetDlgItem(dialog, kItems);
        names = column(items, 1);
        ids = column(items, 4);
        testing_support::saveScreenshot(dialog, "quarantine_items");
        SendMessageW(dialog, WM_COMMAND, 1105, 0);
        HWND events = GetDlgItem(dialog, kHistory);
        historyShown = IsWindowVisible(events) && !IsWindowVisible(items);
        historyNames = column(events, 3);
        testing_support::saveScreenshot(dialog, "quarantine_history");
        SendMessageW(dialog, WM_COMMAND, 1104, 0);
        ListView_SetCheckState(items, 1, TRUE);  // the older item
        restored = press(dialog, 1101);
        ListView_SetCheckState(items, 0, TRUE);
        deleted = press(dialog, 1102);
        PostMessageW(dialog, WM_COMMAND, 1030, 0);
        for (int i = 0; i < 500 && IsWindow(dialog); ++i) Sleep(10);
      }));
  EXPECT_EQ(names, (std::vector<std::string>{"신형악성", "구형악성"})) << "newest first";
  EXPECT_EQ(ids, (std::vector<std::string>{second.id, first.id}));
  EXPECT_TRUE(historyShown);
  // The window records events of its own as it starts (its data files): the
  // two recorded here stand in their order among them, newest first.
  const auto at = [&](const std::string& name) {
    return std::find(historyNames.begin(), historyNames.end(), name) - historyNames.begin();
  };
  ASSERT_LT(at("신형악성"), static_cast<long>(historyNames.size()));
  EXPECT_LT(at("실시간"), at("신형악성")) << "newest first";
  EXPECT_EQ(restored, "선택한 항목을 복원하였습니다.");
  std::string back;
  fileio::readWholeFile(older, &back);
  EXPECT_EQ(back, "MZ old");
  EXPECT_EQ(deleted, "선택한 항목을 영구히 삭제하였습니다.");
  EXPECT_TRUE(quarantine_.get().list().empty());
  ASSERT_TRUE(quarantine::QuarantineDialog().exportHistory(dir_.file("history.csv")));
  fileio::readWholeFile(dir_.file("history.csv"), &csv);
  EXPECT_NE(csv.find("신형악성"), std::string::npos) << csv.substr(0, 200);
  std::vector<history::HistoryEvent> events;
  ASSERT_TRUE(log.newest(2, &events));
  EXPECT_EQ(events[0].event, "quarantine-delete");
  EXPECT_EQ(events[1].event, "quarantine-restore");
  EXPECT_EQ(events[1].program, "torvane.exe");

  // The scan page's button opens the same window.
  command(1012);
  bool opened = false;
  ASSERT_TRUE(gui::whileShown(
      main, WM_COMMAND, 1106, 0, [&] { return testing_support::findOwnedWindow(main); },
      [&](HWND dialog) {
        opened = GetDlgItem(dialog, kItems) != nullptr;
        PostMessageW(dialog, WM_COMMAND, 1010, 0);
        for (int i = 0; i < 500 && IsWindow(dialog); ++i) Sleep(10);
      }));
  EXPECT_TRUE(opened);
}

}  // namespace
