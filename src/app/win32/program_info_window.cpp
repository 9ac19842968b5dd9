/*
 * Shows the skinned program-information dialog at 500 by 300. Its first message builds the
 * background picture and two skinned buttons and centres the window, and each erase draws that
 * picture. Mouse moves and presses inside one fixed rectangle drive the link hover and open a web
 * page.
 */
#include "app/win32/program_info_window.h"

#include <windowsx.h>

#include "shell/main_window_layout.h"
#include "ui/skinned_window.h"

namespace app {

using namespace shell;

namespace {

constexpr int kBackground = 162;
constexpr int kOk = 1030;
constexpr int kClose = 1010;
constexpr int kWidth = 500, kHeight = 300;
constexpr Rect kWebLogLink{126, 168, 255, 178};

}  // namespace

std::span<const ui::Dialog::Entry> ProgramInfoWindow::messageTable() const {
  using W = ProgramInfoWindow;
  // Three command ids lead to onClose, so the OK button, the close button and Escape all end the
  // dialog the same way, with IDCANCEL.
  static constexpr Entry kTable[] = {
      {WM_INITDIALOG, 0, &bind<W, &W::onInitDialog>},
      {WM_COMMAND, kOk, &bind<W, &W::onClose>},
      {WM_COMMAND, kClose, &bind<W, &W::onClose>},
      {WM_COMMAND, IDCANCEL, &bind<W, &W::onClose>},
      {WM_ERASEBKGND, 0, &bind<W, &W::onEraseBackground>},
      {WM_LBUTTONDOWN, 0, &bind<W, &W::onLeftButtonDown>},
      {WM_MOUSEMOVE, 0, &bind<W, &W::onMouseMove>},
  };
  return kTable;
}

INT_PTR ProgramInfoWindow::onInitDialog(WPARAM, LPARAM) {
  HWND w = window();
  background_.make(w, kBackground, kWidth, kHeight);
  ui::setUpSkinnedButton(w, ok_, {kOk, {420, 268, 474, 292}, 163, 218, 165, "OK"});
  ui::setUpSkinnedButton(w, close_, {kClose, {470, 10, 487, 26}, 132, 133, 134, "Close"});
  ui::sizeAndCentre(w, kWidth, kHeight);
  return TRUE;
}

INT_PTR ProgramInfoWindow::onClose(WPARAM, LPARAM) {
  endDialog(IDCANCEL);
  return 0;
}

INT_PTR ProgramInfoWindow::onEraseBackground(WPARAM wParam, LPARAM) {
  background_.draw(reinterpret_cast<HDC>(wParam), 0, 0);
  return TRUE;
}

INT_PTR ProgramInfoWindow::onLeftButtonDown(WPARAM, LPARAM lParam) {
  ui::dragFromAnyPoint(window(), lParam);
  // Every press goes to ui::dragFromAnyPoint first, including one on the link. Only a press inside
  // the link rectangle also presses the hover and opens the page.
  if (kWebLogLink.contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) {
    linkHover_.press();
    ui::openWebPage(kWebLogAddress);
  }
  return 0;
}

INT_PTR ProgramInfoWindow::onMouseMove(WPARAM, LPARAM lParam) {
  linkHover_.track(kWebLogLink.contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
  return 0;
}

}  // namespace app
