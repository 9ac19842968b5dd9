/*
 * Runs the notice pop-up as a modeless dialog. create() makes the window, onInitDialog loads its
 * background bitmap and font and places the close mark, and slideIn() moves it up step by step
 * before arming a close timer. Painting goes through onEraseBackground, which draws the picture
 * and the text off-screen and copies them in one step. A click in the close area or the body, or
 * the timer, ends in close(). closing_ keeps DestroyWindow from being called twice, and onDestroy
 * reports each way of closing through the closed handler.
 */
#include "update/win32/notice_popup.h"

#include <windowsx.h>

#include "common/text.h"
#include "ui/shell.h"

namespace update {
namespace {

constexpr int kBackgroundBitmap = 236;
constexpr int kCloseMark = 2350;
constexpr UINT_PTR kCloseTimer = 1;
constexpr UINT kShownMs = 10000;
constexpr RECT kTextRect = {38, 90, 264, 190};
constexpr RECT kCloseArea = {270, 10, 287, 26};
constexpr RECT kBodyArea = {22, 70, 280, 192};
constexpr COLORREF kTextColour = RGB(0, 0, 255);

// Bounds are half-open: with kCloseArea, x = 270 is inside and x = 287 is not.
bool inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The brush of the static controls, made once for the rest of the run.
HBRUSH staticBrush() {
  // Built on first use and kept for the run. When the bitmap cannot be loaded, the stock null
  // brush is used, which needs no deleting.
  static HBRUSH brush = [] {
    HBITMAP texture = ui::loadBitmap(kBackgroundBitmap);
    return texture ? CreatePatternBrush(texture) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }();
  return brush;
}

}  // namespace

NoticePopup::NoticePopup(std::string text, Handlers handlers)
    : text_(std::move(text)), handlers_(std::move(handlers)) {}

NoticePopup::~NoticePopup() {
  // A window still open is destroyed first, which runs onDestroy and the closed handler, before
  // the GDI objects it draws with are deleted.
  if (window()) DestroyWindow(window());
  if (background_) DeleteObject(background_);
  if (font_) DeleteObject(font_);
}

std::span<const ui::Dialog::Entry> NoticePopup::messageTable() const {
  using P = NoticePopup;
  // One static table is shared by every instance.
  static constexpr Entry kTable[] = {
      {WM_INITDIALOG, 0, &bind<P, &P::onInitDialog>},
      {WM_ERASEBKGND, 0, &bind<P, &P::onEraseBackground>},
      {WM_CTLCOLORSTATIC, 0, &bind<P, &P::onControlColour>},
      {WM_MOUSEMOVE, 0, &bind<P, &P::onMouseMove>},
      {WM_LBUTTONDOWN, 0, &bind<P, &P::onLeftButtonDown>},
      {WM_TIMER, 0, &bind<P, &P::onTimer>},
      {WM_DESTROY, 0, &bind<P, &P::onDestroy>},
  };
  return kTable;
}

bool NoticePopup::create(HWND owner) { return createModeless(kNoticeDialog, owner) != nullptr; }

INT_PTR NoticePopup::onInitDialog(WPARAM, LPARAM) {
  background_ = ui::loadBitmap(kBackgroundBitmap);
  font_ = CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, HANGUL_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"굴림");
  if (HWND mark = GetDlgItem(window(), kCloseMark)) {
    MoveWindow(mark, kCloseArea.left, kCloseArea.top, kCloseArea.right - kCloseArea.left,
               kCloseArea.bottom - kCloseArea.top, FALSE);
  }
  // FALSE tells the dialog manager not to give the focus to a control itself.
  return FALSE;
}

INT_PTR NoticePopup::onEraseBackground(WPARAM wParam, LPARAM) {
  HDC target = reinterpret_cast<HDC>(wParam);
  // Background and text are composed in a memory bitmap and copied to the window with one BitBlt,
  // so the window never shows the picture without its text.
  HDC canvas = CreateCompatibleDC(target);
  HBITMAP surface = CreateCompatibleBitmap(target, kNoticeWidth, kNoticeHeight);
  HGDIOBJ oldSurface = SelectObject(canvas, surface);
  if (background_) {
    HDC picture = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(picture, background_);
    BitBlt(canvas, 0, 0, kNoticeWidth, kNoticeHeight, picture, 0, 0, SRCCOPY);
    SelectObject(picture, old);
    DeleteDC(picture);
  }
  SetBkMode(canvas, TRANSPARENT);
  SetTextColor(canvas, kTextColour);
  HGDIOBJ oldFont = SelectObject(canvas, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  RECT textRect = kTextRect;
  const std::wstring text = text::widen(text_);
  DrawTextW(canvas, text.c_str(), static_cast<int>(text.size()), &textRect, DT_WORDBREAK | DT_NOPREFIX);
  // Each selected object is put back before its bitmap or DC is deleted, because GDI objects still
  // selected into a DC cannot be deleted.
  SelectObject(canvas, oldFont);
  BitBlt(target, 0, 0, kNoticeWidth, kNoticeHeight, canvas, 0, 0, SRCCOPY);
  SelectObject(canvas, oldSurface);
  DeleteObject(surface);
  DeleteDC(canvas);
  // TRUE reports the background as erased, so the default erase does not paint over it.
  return TRUE;
}

INT_PTR NoticePopup::onControlColour(WPARAM wParam, LPARAM) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kTextColour);
  // The static controls draw transparently on the texture brush, in the same blue as the notice
  // text.
  return reinterpret_cast<INT_PTR>(staticBrush());
}

void NoticePopup::slideIn() {
  RECT screen, work;
  GetWindowRect(GetDesktopWindow(), &screen);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = screen.right - kNoticeWidth - 10;
  const int stopLine = (work.bottom - work.top) - kNoticeHeight - 2;
  // Example: a 1080-pixel screen with a 1040-pixel work area gives stopLine 1040 − 225 − 2 = 813.
  // y then runs 1080, 1075, … 815, which is 54 steps, each after stepDelayMs_ of sleep on the
  // calling thread, which stays blocked until the last one.
  for (int y = screen.bottom - screen.top; y >= stopLine; y -= 5) {
    Sleep(stepDelayMs_);
    SetWindowPos(window(), HWND_TOPMOST, x, y, kNoticeWidth, kNoticeHeight,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  // The 10-second close timer starts only after the last step.
  SetTimer(window(), kCloseTimer, kShownMs, nullptr);
}

void NoticePopup::close() {
  // closing_ makes a second call do nothing, including a call after onDestroy.
  if (closing_ || !window()) return;
  closing_ = true;
  DestroyWindow(window());
}

INT_PTR NoticePopup::onMouseMove(WPARAM, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  if (inside(kCloseArea, x, y) || inside(kBodyArea, x, y)) {
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    overHotArea_ = true;
  } else if (overHotArea_) {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    overHotArea_ = false;
  }
  return 0;
}

INT_PTR NoticePopup::onLeftButtonDown(WPARAM, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  if (inside(kCloseArea, x, y)) {
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    close();
  } else if (inside(kBodyArea, x, y)) {
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    // bodyClicked runs before the window is destroyed, while the pop-up still exists.
    if (handlers_.bodyClicked) handlers_.bodyClicked();
    close();
  }
  return 0;
}

INT_PTR NoticePopup::onTimer(WPARAM wParam, LPARAM) {
  if (wParam == kCloseTimer) {
    // Killed first so the timer fires only once.
    KillTimer(window(), kCloseTimer);
    close();
  }
  return 0;
}

INT_PTR NoticePopup::onDestroy(WPARAM, LPARAM) {
  // Set here as well, so a later close() does nothing after any other way of destroying the
  // window.
  closing_ = true;
  if (handlers_.closed) handlers_.closed();
  return 0;
}

}  // namespace update
