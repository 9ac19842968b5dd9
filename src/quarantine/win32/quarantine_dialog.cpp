/*
 * The quarantine window holds two lists: quarantined items, with restore and delete, and the
 * read-only protection history, with CSV export. Two tab buttons switch between them, and both
 * lists sit in the same place on the window. Messages reach the handlers through messageTable.
 * After every restore or delete, the items list is refilled from Quarantine::list, so its rows
 * follow the quarantine's current contents. Each restore or delete that finds its item is written
 * to the history through recordEvent.
 */
#include "quarantine/win32/quarantine_dialog.h"

#include <commdlg.h>

#include "common/file_io.h"
#include "common/text.h"
#include "history/history_format.h"
#include "history/history_log.h"
#include "history/win32/history_location.h"
#include "ui/skinned_window.h"

namespace quarantine {
namespace {

constexpr int kItemList = 1100, kHistoryList = 1107;
constexpr int kClose = 1010, kOk = 1030, kItemsTab = 1104, kHistoryTab = 1105, kRestore = 1101,
              kDelete = 1102, kExport = 1103;
constexpr int kBackground = 240;
constexpr int kWidth = 640, kHeight = 460;
// Both lists are moved to this same rectangle; show keeps only one of them visible.
constexpr RECT kListPlace{28, 127, 612, 404};
// What the history list shows: the newest events of a long history.
constexpr size_t kHistoryRows = 1000;

// Entries pair with the buttons array in setUpControls by position, so both must keep the same
// order.
constexpr ui::SkinnedButton kButtons[] = {
    {kClose, {610, 10, 627, 26}, 132, 133, 134, "닫기"},
    {kOk, {556, 416, 610, 440}, 163, 218, 165, "확인"},
    {kItemsTab, {440, 101, 524, 124}, 241, 242, 243, "격리 항목"},
    {kHistoryTab, {528, 101, 612, 124}, 244, 245, 246, "검사 기록"},
    {kRestore, {340, 420, 404, 438}, 247, 248, 249, "복원하기"},
    {kDelete, {410, 420, 474, 438}, 250, 251, 252, "삭제하기"},
    {kExport, {480, 420, 544, 438}, 253, 254, 255, "CSV 저장"},
};

// The ID column is the last and hidden: commands find their item by it.
const std::vector<ui::ListColumn> kItemColumns = {
    {"격리 시간", 140}, {"진단명", 110}, {"위치", 270}, {"종류", 45}, {"ID", 0}};
const std::vector<ui::ListColumn> kHistoryColumns = {
    {"시간", 140}, {"프로그램", 85}, {"작업", 75}, {"이름", 90}, {"위치", 125}, {"결과", 50}};

std::string historyPath() { return history::historyDatabasePath(); }

// What this window did to an item, in the protection history; an event the
// history cannot take is lost without a word (the window never waits on it).
void recordEvent(std::string_view event, const QuarantineRecord& item, const std::string& outcome) {
  // The log is opened afresh for each event, so restoring many items opens it once per item.
  history::HistoryLog log(historyPath());
  history::ProgramHistory program(log, history::kProgramTorvane);
  program.record(history::makeEvent(event, item.name, item.location, outcome));
}

}  // namespace

std::span<const ui::Dialog::Entry> QuarantineDialog::messageTable() const {
  using D = QuarantineDialog;
  // WM_COMMAND entries are matched on their control id; IDCANCEL lets the Esc key close the
  // window, like the close and OK buttons.
  static constexpr Entry kTable[] = {
      {WM_INITDIALOG, 0, &bind<D, &D::onInitDialog>},
      {WM_COMMAND, kItemsTab, &bind<D, &D::onItemsMode>},
      {WM_COMMAND, kHistoryTab, &bind<D, &D::onHistoryMode>},
      {WM_COMMAND, kRestore, &bind<D, &D::onRestore>},
      {WM_COMMAND, kDelete, &bind<D, &D::onDelete>},
      {WM_COMMAND, kExport, &bind<D, &D::onExport>},
      {WM_COMMAND, kOk, &bind<D, &D::onClose>},
      {WM_COMMAND, kClose, &bind<D, &D::onClose>},
      {WM_COMMAND, IDCANCEL, &bind<D, &D::onClose>},
      {WM_ERASEBKGND, 0, &bind<D, &D::onEraseBackground>},
      {WM_LBUTTONDOWN, 0, &bind<D, &D::onLeftButtonDown>},
  };
  return kTable;
}

INT_PTR QuarantineDialog::onInitDialog(WPARAM, LPARAM) {
  setUpControls();
  // Fills and shows the items list before the window is sized and centred.
  show(Mode::Items);
  ui::sizeAndCentre(window(), kWidth, kHeight);
  return TRUE;
}

void QuarantineDialog::setUpControls() {
  HWND w = window();
  background_.make(w, kBackground, kWidth, kHeight);
  ui::HoverButton* buttons[] = {&close_, &ok_, &itemsTab_, &historyTab_, &restore_, &delete_, &export_};
  for (size_t i = 0; i < std::size(kButtons); ++i) ui::setUpSkinnedButton(w, *buttons[i], kButtons[i]);
  const auto place = [&](ui::CheckListView& list, int id, const std::vector<ui::ListColumn>& columns,
                         DWORD styles) {
    // A list that cannot be attached gets no columns and is not moved.
    if (!list.attach(w, id)) return;
    list.setUp(styles, columns);
    MoveWindow(list.window(), kListPlace.left, kListPlace.top, kListPlace.right - kListPlace.left,
               kListPlace.bottom - kListPlace.top, FALSE);
  };
  place(items_, kItemList, kItemColumns, LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  // Only the items list gets the header check box.
  items_.initHeaderCheckBox();
  place(history_, kHistoryList, kHistoryColumns, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  // The history is read-only: its rows have no check boxes.
  ListView_SetExtendedListViewStyleEx(history_.window(), LVS_EX_CHECKBOXES, 0);
}

void QuarantineDialog::show(Mode mode) {
  mode_ = mode;
  const bool items = mode == Mode::Items;
  // Each switch refills the list being shown, so the history tab also shows events recorded since
  // the window opened.
  if (items) fillItems(); else fillHistory();
  ShowWindow(items_.window(), items ? SW_SHOW : SW_HIDE);
  ShowWindow(history_.window(), items ? SW_HIDE : SW_SHOW);
  ShowWindow(restore_.window(), items ? SW_SHOW : SW_HIDE);
  ShowWindow(delete_.window(), items ? SW_SHOW : SW_HIDE);
  // Restore and delete act on items and export acts on the history, so each button shows only with
  // its own list.
  ShowWindow(export_.window(), items ? SW_HIDE : SW_SHOW);
}

void QuarantineDialog::fillItems() {
  items_.deleteAllRows();
  const std::vector<QuarantineRecord> records = quarantine_.get().list();  // newest first
  for (size_t i = 0; i < records.size(); ++i) {
    const QuarantineRecord& r = records[i];
    items_.insertRow(static_cast<int>(i),
                     {localTimeText(r.time), r.name, r.location, std::string(kindText(r.kind)), r.id}, false);
  }
}

void QuarantineDialog::fillHistory() {
  history_.deleteAllRows();
  std::vector<history::HistoryEvent> events;
  history::HistoryLog log(historyPath());
  // Asks for at most 1000 events; when the read fails, the list stays empty.
  if (!log.newest(kHistoryRows, &events)) return;  // no history to show
  for (size_t i = 0; i < events.size(); ++i) {
    const history::HistoryEvent& e = events[i];
    history_.insertRow(static_cast<int>(i),
                       {history::formatLocalTime(e.time), e.program, e.event, e.name, e.location, e.outcome}, false);
  }
}

std::vector<std::string> QuarantineDialog::checkedIds() const {
  std::vector<std::string> ids;
  for (int row = 0; row < items_.rowCount(); ++row)
    if (items_.checked(row)) ids.push_back(items_.text(row, 4));
  return ids;
}

INT_PTR QuarantineDialog::onItemsMode(WPARAM, LPARAM) {
  show(Mode::Items);
  return 0;
}

INT_PTR QuarantineDialog::onHistoryMode(WPARAM, LPARAM) {
  show(Mode::History);
  return 0;
}

INT_PTR QuarantineDialog::onRestore(WPARAM, LPARAM) {
  const std::vector<std::string> ids = checkedIds();
  const std::string caption = ui::applicationCaption();
  if (ids.empty()) {
    ui::messageBox(window(), texts::kSelectItems, caption, MB_OK);
    return 0;
  }
  std::string refused;
  for (const std::string& id : ids) {
    // The record is read before restore, because a successful restore drops it from the quarantine
    // while the history still needs its name and location.
    const std::optional<QuarantineRecord> item = quarantine_.get().find(id);
    std::string reason;
    const RestoreOutcome outcome = quarantine_.get().restore(id, &reason);
    // Each refused item adds its reason on a line of its own below the not-restored message.
    if (outcome == RestoreOutcome::Refused) refused += "\n" + reason;
    // A refused restore is recorded too, with its reason as the outcome; an Unknown outcome
    // records nothing.
    if (item && outcome != RestoreOutcome::Unknown)
      recordEvent(history::kQuarantineRestore, *item, outcome == RestoreOutcome::Restored ? "복원함" : reason);
  }
  fillItems();
  ui::messageBox(window(), refused.empty() ? texts::kRestored : texts::kNotRestored + refused, caption, MB_OK);
  return 0;
}

INT_PTR QuarantineDialog::onDelete(WPARAM, LPARAM) {
  const std::vector<std::string> ids = checkedIds();
  const std::string caption = ui::applicationCaption();
  if (ids.empty()) {
    ui::messageBox(window(), texts::kSelectItems, caption, MB_OK);
    return 0;
  }
  // Any answer but Yes, including closing the box, deletes nothing.
  if (ui::messageBox(window(), texts::kConfirmDelete, caption, MB_YESNO | MB_ICONWARNING) != IDYES) return 0;
  for (const std::string& id : ids) {
    const std::optional<QuarantineRecord> item = quarantine_.get().find(id);
    // Only items that were found and removed are recorded; the deleted message is shown even when
    // none were.
    if (item && quarantine_.get().remove(id)) recordEvent(history::kQuarantineDelete, *item, "영구 삭제함");
  }
  fillItems();
  ui::messageBox(window(), texts::kDeleted, caption, MB_OK);
  return 0;
}

bool QuarantineDialog::exportHistory(const std::string& path) {
  std::vector<history::HistoryEvent> events;
  history::HistoryLog log(historyPath());
  // SIZE_MAX asks for the whole history, unlike the 1000 rows the list shows.
  if (!log.newest(SIZE_MAX, &events)) return false;
  return fileio::writeWholeFile(path, history::csvDocument(events));
}

INT_PTR QuarantineDialog::onExport(WPARAM, LPARAM) {
  // The suggested name; the dialog writes the chosen path back into this MAX_PATH buffer.
  wchar_t file[MAX_PATH] = L"torvane-history.csv";
  OPENFILENAMEW choice{};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = window();
  // The filter is a run of null-terminated strings ended by an extra null; the literal's own
  // terminator supplies that last one.
  choice.lpstrFilter = L"CSV (*.csv)\0*.csv\0";
  choice.lpstrFile = file;
  choice.nMaxFile = MAX_PATH;
  choice.lpstrDefExt = L"csv";
  choice.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  // When the save dialog is cancelled or fails, the handler returns without showing any message.
  if (!GetSaveFileNameW(&choice)) return 0;
  const bool saved = exportHistory(text::narrow(file));
  ui::messageBox(window(), saved ? texts::kExported : texts::kNotExported, ui::applicationCaption(), MB_OK);
  return 0;
}

INT_PTR QuarantineDialog::onClose(WPARAM, LPARAM) {
  // Every way of closing ends the dialog with IDCANCEL.
  endDialog(IDCANCEL);
  return 0;
}

INT_PTR QuarantineDialog::onEraseBackground(WPARAM wParam, LPARAM) {
  // Returning TRUE tells the system the background is already erased, so the skin is not painted
  // over.
  background_.draw(reinterpret_cast<HDC>(wParam), 0, 0);
  return TRUE;
}

INT_PTR QuarantineDialog::onLeftButtonDown(WPARAM, LPARAM lParam) {
  // A press on the window outside any control starts dragging the window.
  ui::dragFromAnyPoint(window(), lParam);
  return 0;
}

}  // namespace quarantine
