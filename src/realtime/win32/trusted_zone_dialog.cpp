/*
 * Shows one of the trusted zone's two keys as a check-box list and deletes the checked names. fill
 * reads the key into the list and records which kind is shown, so Delete forgets from the key now
 * listed. After any deletion, the agent window, when its handle is nonzero, gets the trust-reset
 * message.
 */
#include "realtime/win32/trusted_zone_dialog.h"

#include "agent/agent_channel.h"
#include "ui/skinned_window.h"

namespace realtime {
namespace {

constexpr int kList = 1064;
constexpr int kClose = 1010, kDelete = 1037, kOk = 1030, kFile = 1071, kStartup = 1072;
constexpr int kBackground = 217;
constexpr int kWidth = 500, kHeight = 400;
constexpr RECT kListPlace{28, 127, 470, 354};

// The order matches the buttons array in setUpControls, which pairs them by index.
constexpr ui::SkinnedButton kButtons[] = {
    {kClose, {470, 10, 487, 26}, 132, 133, 134, "닫기"},
    {kDelete, {362, 370, 412, 386}, 169, 205, 170, "삭제하기"},
    {kOk, {417, 366, 471, 390}, 163, 218, 165, "확인"},
    {kFile, {306, 101, 377, 124}, 224, 225, 226, "파일감시"},
    {kStartup, {379, 101, 463, 124}, 221, 222, 223, "시작 프로그램 감시"},
};

}  // namespace

std::span<const ui::Dialog::Entry> TrustedZoneDialog::messageTable() const {
  using D = TrustedZoneDialog;
  static constexpr Entry kTable[] = {
      {WM_INITDIALOG, 0, &bind<D, &D::onInitDialog>},
      {WM_COMMAND, kFile, &bind<D, &D::onFileMode>},
      {WM_COMMAND, kStartup, &bind<D, &D::onStartupMode>},
      {WM_COMMAND, kDelete, &bind<D, &D::onDelete>},
      {WM_COMMAND, kOk, &bind<D, &D::onClose>},
      {WM_COMMAND, kClose, &bind<D, &D::onClose>},
      {WM_COMMAND, IDCANCEL, &bind<D, &D::onClose>},
      {WM_ERASEBKGND, 0, &bind<D, &D::onEraseBackground>},
      {WM_LBUTTONDOWN, 0, &bind<D, &D::onLeftButtonDown>},
  };
  return kTable;
}

INT_PTR TrustedZoneDialog::onInitDialog(WPARAM, LPARAM) {
  HWND w = window();
  setUpControls();
  fill(TrustedKind::File);
  ui::sizeAndCentre(w, kWidth, kHeight);
  return TRUE;
}

void TrustedZoneDialog::setUpControls() {
  HWND w = window();
  background_.make(w, kBackground, kWidth, kHeight);
  ui::HoverButton* buttons[] = {&close_, &delete_, &ok_, &file_, &startup_};
  for (size_t i = 0; i < std::size(kButtons); ++i) ui::setUpSkinnedButton(w, *buttons[i], kButtons[i]);
  // When the list cannot be attached, none of its setup runs.
  if (list_.attach(w, kList)) {
    list_.setUp(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, {{"이름", 350}});
    list_.initHeaderCheckBox();
    MoveWindow(list_.window(), kListPlace.left, kListPlace.top, kListPlace.right - kListPlace.left,
               kListPlace.bottom - kListPlace.top, FALSE);
    ShowWindow(list_.window(), SW_SHOW);
  }
}

void TrustedZoneDialog::fill(TrustedKind mode) {
  // mode_ is set before the rows are read, so a switch of kind empties the list even when the key
  // is missing. Rows keep trustedItems' order and start unchecked.
  mode_ = mode;
  list_.deleteAllRows();
  const std::vector<std::string> rows = trustedItems(store_, mode);
  for (size_t i = 0; i < rows.size(); ++i) list_.insertRow(static_cast<int>(i), {rows[i]}, false);
}

INT_PTR TrustedZoneDialog::onFileMode(WPARAM, LPARAM) {
  fill(TrustedKind::File);
  return 0;
}

INT_PTR TrustedZoneDialog::onStartupMode(WPARAM, LPARAM) {
  fill(TrustedKind::Startup);
  return 0;
}

// Checked rows from the top; a row whose value is gone leaves the list and
// the row below moves into its place. A value that could not be deleted
// keeps its row, so the list never shows less than the agent trusts.
INT_PTR TrustedZoneDialog::onDelete(WPARAM, LPARAM) {
  int deleted = 0, kept = 0;
  // Example: rows A, B, C, with A and C checked and both deleted. A goes at row 0, B moves up and
  // is skipped, and C at row 1 goes; the loop ends at row 1 of 1.
  for (int row = 0; row < list_.rowCount();) {
    if (!list_.checked(row)) {
      ++row;
      continue;
    }
    if (forgetTrustedItem(store_, mode_, list_.text(row, 0))) {
      list_.deleteRow(row);
      ++deleted;
    } else {
      ++kept;
      ++row;
    }
  }
  const std::string caption = ui::applicationCaption();
  // Nothing checked shows the select prompt and leaves the agent alone. Any kept value shows the
  // not-deleted message even if others went.
  if (deleted == 0 && kept == 0) {
    ui::messageBox(window(), texts::kSelectItems, caption, MB_OK);
    return 0;
  }
  ui::messageBox(window(), kept == 0 ? texts::kDeleted : texts::kNotDeleted, caption, MB_OK);
  if (deleted > 0) {
    // The reset is posted only when something was removed, and only to a nonzero agent handle.
    agent::AgentChannel channel(store_);
    if (const intptr_t agentWindow = channel.agentWindow())
      PostMessageW(reinterpret_cast<HWND>(agentWindow), agent::kWmAgentTrustReset, 0, 0);
  }
  return 0;
}

INT_PTR TrustedZoneDialog::onClose(WPARAM, LPARAM) {
  // OK, the close button and Escape all end the dialog with IDCANCEL.
  endDialog(IDCANCEL);
  return 0;
}

INT_PTR TrustedZoneDialog::onEraseBackground(WPARAM wParam, LPARAM) {
  background_.draw(reinterpret_cast<HDC>(wParam), 0, 0);
  return TRUE;
}

INT_PTR TrustedZoneDialog::onLeftButtonDown(WPARAM, LPARAM lParam) {
  ui::dragFromAnyPoint(window(), lParam);
  return 0;
}

}  // namespace realtime
