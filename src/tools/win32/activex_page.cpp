/*
 * Keeps rows_ in step with list 1048. loadKillbitList fills both, and setRow writes a row's kill
 * bit through KillBits and mirrors the state in the status column and check box. onNotify turns
 * the user's box changes and clicks into setRow calls. settingRows_ marks the page's own box
 * changes so the item-changed notifications they raise are ignored.
 */
#include "tools/win32/activex_page.h"

#include <algorithm>

#include "shell/command_table.h"
#include "common/file_io.h"
#include "common/text.h"
#include "tools/win32/list_rows.h"
#include "ui/shell.h"

namespace tools {
namespace {

namespace cmd = shell::command;

constexpr int kList = 1048;
constexpr int kHeading = 1033;
constexpr int kBlock = 1049;
constexpr int kUnblock = 1050;
constexpr int kStatusColumn = 2;

}  // namespace

void ActiveXPage::onCommand(int id) {
  switch (id) {
    case cmd::kToolsActiveX: showActiveXPage(); break;
    case kBlock: blockAllActiveX(); break;
    case kUnblock: unblockAllActiveX(); break;
    default: break;
  }
}

size_t ActiveXPage::blocked() const {
  return static_cast<size_t>(std::count_if(rows_.begin(), rows_.end(),
                                           [](const Row& r) { return r.state == KillbitState::Blocked; }));
}

void ActiveXPage::loadKillbitList() {
  std::string text;
  fileio::readWholeFile(context_.programFolder + kKillbitFileName, &text);
  ui::CheckListView& list = context_.list(kList);
  settingRows_ = true;
  rows_.clear();
  list.deleteAllRows();
  // Each entry is inserted at row 0 and at the front of rows_. Both end in reverse file order, and
  // the same index names the same entry in each.
  for (KillbitEntry& entry : parseKillbitList(text)) {
    const KillbitState state = killBits_.read(entry.classId);
    // The box is ticked only for a blocked class; released and neither both leave it clear.
    list.insertRow(0, {entry.name, entry.classId, statusText(state)}, state == KillbitState::Blocked);
    rows_.insert(rows_.begin(), {std::move(entry), state});
  }
  settingRows_ = false;
}

void ActiveXPage::showActiveXPage() { context_.showPage(shell::Page::ActiveX); }

void ActiveXPage::showStatusLine() const { context_.setText(kHeading, killbitStatusLine(total(), blocked())); }

void ActiveXPage::setRow(size_t index, bool block) {
  Row& row = rows_[index];
  killBits_.write(row.entry.classId, block);
  // An entry without a class names no key: it stays as it was read.
  row.state = row.entry.classId.empty() ? KillbitState::Neither
                                        : (block ? KillbitState::Blocked : KillbitState::Released);
  ui::CheckListView& list = context_.list(kList);
  const int r = static_cast<int>(index);
  std::wstring status = text::widen(statusText(row.state));
  // Only the status column is rewritten; the name and class columns stay as loaded.
  ListView_SetItemText(list.window(), r, kStatusColumn, status.data());
  const bool checked = row.state == KillbitState::Blocked;
  // The box is touched only when it differs, and under settingRows_, so the change does not come
  // back through onNotify as the user's.
  if (list.checked(r) != checked) {
    settingRows_ = true;
    list.setChecked(r, checked);
    settingRows_ = false;
  }
}

INT_PTR ActiveXPage::onNotify(const NMHDR& header) {
  if (header.code == LVN_ITEMCHANGED) {
    if (settingRows_) return 0;
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    const int row = checkChangedRow(change);
    // A zero old state image means insertion just created the box, so no user changed it.
    if (row < 0 || static_cast<size_t>(row) >= rows_.size() || (change.uOldState & LVIS_STATEIMAGEMASK) == 0)
      return 0;
    const bool block = checkedAfter(change);
    setRow(static_cast<size_t>(row), block);
    // A ticked entry with no class ends as neither. It is not selected, and setRow has already
    // cleared its box.
    selectOnlyIfChecked(header.hwndFrom, row, block && rows_[static_cast<size_t>(row)].state == KillbitState::Blocked);
    showStatusLine();
  } else if (const int row = rowClickedBesideBox(header); row >= 0 && static_cast<size_t>(row) < rows_.size()) {
    setRow(static_cast<size_t>(row), rows_[static_cast<size_t>(row)].state != KillbitState::Blocked);
    showStatusLine();
  }
  return 0;
}

void ActiveXPage::blockAllActiveX() {
  // Every row is written first, and the status line is redrawn once after the loop.
  for (size_t i = 0; i < rows_.size(); ++i) setRow(i, true);
  showStatusLine();
  ui::messageBox(context_.window, "ActiveX 차단을 완료 하였습니다.", ui::applicationCaption(), MB_OK);
}

void ActiveXPage::unblockAllActiveX() {
  for (size_t i = 0; i < rows_.size(); ++i) setRow(i, false);
  showStatusLine();
  ui::messageBox(context_.window, "ActiveX 해제를 완료 하였습니다.", ui::applicationCaption(), MB_OK);
}

}  // namespace tools
