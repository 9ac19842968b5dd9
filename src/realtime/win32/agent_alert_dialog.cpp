/*
 * Runs one alert window. On WM_INITDIALOG it skins the controls, reads the pending item once and
 * fills the three labels. Each answer button hands the item to the answer functions through
 * ports_, built over this window's own registry, processes, files and quarantine. finish shows the
 * answer's message and sets answered_, which turns every later button into nothing and tells
 * onDestroy not to clear the flags again. Destroying the window unanswered counts as Skip.
 */
#include "realtime/win32/agent_alert_dialog.h"

#include "common/text.h"
#include "ui/skinned_window.h"

namespace realtime {
namespace {

constexpr int kTime = 1068, kObject = 1069, kName = 1070;
constexpr int kConfidence = 1073, kSkip = 1074, kBlock = 1075, kClose = 1010;
constexpr int kBackground = 220;
constexpr int kLabelPattern = 131;
constexpr int kWidth = 400, kHeight = 300;

struct Label {
  int id;
  RECT place;
  COLORREF colour;
};
// Only the name label has its own colour. Statics not in this table keep the DC's text colour in
// onControlColour.
constexpr Label kLabels[] = {
    {kTime, {60, 130, 336, 143}, RGB(137, 127, 129)},
    {kObject, {60, 160, 336, 173}, RGB(137, 127, 129)},
    {kName, {60, 190, 336, 203}, RGB(204, 102, 102)},
};

// The order must match the buttons array in setUpControls, which pairs them by index.
constexpr ui::SkinnedButton kButtons[] = {
    {kConfidence, {180, 270, 230, 286}, 227, 228, 229, "신뢰영역에 추가하기"},
    {kBlock, {247, 270, 297, 286}, 190, 192, 191, "차단하기"},
    {kSkip, {314, 270, 364, 286}, 230, 232, 231, "허용하기"},
    {kClose, {370, 10, 387, 26}, 132, 133, 134, "닫기"},
};

// The brush behind the three labels, made once for the life of the process.
HBRUSH labelBrush() {
  // The brush is made once and kept for the process. Without the pattern bitmap, the labels get
  // the stock null brush.
  static HBRUSH brush = [] {
    HBITMAP pattern = ui::loadBitmap(kLabelPattern);
    return pattern ? CreatePatternBrush(pattern) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }();
  return brush;
}

void postToWindow(intptr_t window, unsigned message) {
  // A zero handle posts nothing.
  if (window != 0) PostMessageW(reinterpret_cast<HWND>(window), message, 0, 0);
}

}  // namespace

AgentAlertDialog::AgentAlertDialog(history::HistoryRecorder* history)
    : ports_{store_, processes_, files_, &postToWindow, quarantine_.get(), protectedItems_, history} {}

bool AgentAlertDialog::open() {
  HWND w = createModeless(kAlertDialog);
  if (!w) return false;
  ShowWindow(w, SW_SHOW);
  return true;
}

std::span<const ui::Dialog::Entry> AgentAlertDialog::messageTable() const {
  using D = AgentAlertDialog;
  // Close and Escape go to onSkip like Skip itself, so every way out of an unanswered window
  // clears the flags and records a skip.
  static constexpr Entry kTable[] = {
      {WM_INITDIALOG, 0, &bind<D, &D::onInitDialog>},
      {WM_COMMAND, kConfidence, &bind<D, &D::onConfidence>},
      {WM_COMMAND, kSkip, &bind<D, &D::onSkip>},
      {WM_COMMAND, kClose, &bind<D, &D::onSkip>},
      {WM_COMMAND, IDCANCEL, &bind<D, &D::onSkip>},
      {WM_COMMAND, kBlock, &bind<D, &D::onBlock>},
      {WM_ERASEBKGND, 0, &bind<D, &D::onEraseBackground>},
      {WM_CTLCOLORSTATIC, 0, &bind<D, &D::onControlColour>},
      {WM_LBUTTONDOWN, 0, &bind<D, &D::onLeftButtonDown>},
      {WM_DESTROY, 0, &bind<D, &D::onDestroy>},
  };
  return kTable;
}

INT_PTR AgentAlertDialog::onInitDialog(WPARAM, LPARAM) {
  HWND w = window();
  setUpControls();
  agent::AgentChannel channel(store_);
  // With no kind pending, the labels keep the template's text.
  item_ = readAlertItem(channel);
  if (item_.kind != AlertItem::Kind::None) {
    SetDlgItemTextW(w, kTime, text::widen(timeLabel(item_)).c_str());
    SetDlgItemTextW(w, kObject, text::widen(objectLabel(item_)).c_str());
    SetDlgItemTextW(w, kName, text::widen(nameLabel(item_)).c_str());
  }
  ui::sizeAndCentre(w, kWidth, kHeight);
  SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return TRUE;
}

void AgentAlertDialog::setUpControls() {
  HWND w = window();
  background_.make(w, kBackground, kWidth, kHeight);
  ui::HoverButton* buttons[] = {&confidence_, &block_, &skip_, &close_};
  for (size_t i = 0; i < std::size(kButtons); ++i) ui::setUpSkinnedButton(w, *buttons[i], kButtons[i]);
  for (const Label& label : kLabels) {
    HWND control = GetDlgItem(w, label.id);
    if (!control) continue;
    MoveWindow(control, label.place.left, label.place.top, label.place.right - label.place.left,
               label.place.bottom - label.place.top, FALSE);
    ShowWindow(control, SW_SHOW);
  }
}

void AgentAlertDialog::finish(const std::string& message) {
  // Skip passes an empty message and shows no box.
  if (!message.empty()) ui::messageBox(window(), message, ui::applicationCaption(), MB_OK);
  answered_ = true;
  ShowWindow(window(), SW_HIDE);
}

INT_PTR AgentAlertDialog::onConfidence(WPARAM, LPARAM) {
  if (answered_) return 0;
  finish(trustItem(item_, ports_));
  return 0;
}

INT_PTR AgentAlertDialog::onSkip(WPARAM, LPARAM) {
  if (answered_) return 0;
  skipItem(item_, ports_);
  finish("");
  return 0;
}

INT_PTR AgentAlertDialog::onBlock(WPARAM, LPARAM) {
  if (answered_) return 0;
  finish(blockItem(item_, ports_));
  return 0;
}

INT_PTR AgentAlertDialog::onEraseBackground(WPARAM wParam, LPARAM) {
  background_.draw(reinterpret_cast<HDC>(wParam), 0, 0);
  return TRUE;
}

INT_PTR AgentAlertDialog::onControlColour(WPARAM wParam, LPARAM lParam) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  SetBkMode(dc, TRANSPARENT);
  // The label's id picks its colour, and the pattern brush is returned for every static control.
  const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
  for (const Label& label : kLabels)
    if (label.id == id) SetTextColor(dc, label.colour);
  return reinterpret_cast<INT_PTR>(labelBrush());
}

INT_PTR AgentAlertDialog::onLeftButtonDown(WPARAM, LPARAM lParam) {
  ui::dragFromAnyPoint(window(), lParam);
  return 0;
}

// A window closed before its answer (with the main window) clears the
// pending flags, as Skip would. An answered window has written its flags
// already; writing them again would clear a newer alert that now waits.
INT_PTR AgentAlertDialog::onDestroy(WPARAM, LPARAM) {
  if (!answered_) skipItem(item_, ports_);
  return 0;
}

}  // namespace realtime
