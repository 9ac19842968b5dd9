#include "ui/hover_button.h"

#include <commctrl.h>

#include "common/text.h"

namespace ui {
namespace {

constexpr wchar_t kProperty[] = L"Torvane.HoverButton";
// The button's window procedure before ours, kept while ours is in its chain.
constexpr wchar_t kPreviousProcedure[] = L"Torvane.HoverButton.Previous";

WNDPROC previousProcedure(HWND window) { return reinterpret_cast<WNDPROC>(GetPropW(window, kPreviousProcedure)); }

HBITMAP loadBitmap(int id) {
  return static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                         IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

}  // namespace

HoverButton::~HoverButton() {
  if (button_ && IsWindow(button_)) unhook(button_);
  releaseBitmaps();
}

// Ours leaves the chain unless another procedure came after it; then it
// stays, passing every message on, since taking it out would cut that one off.
void HoverButton::unhook(HWND window) {
  RemovePropW(window, kProperty);
  const WNDPROC previous = previousProcedure(window);
  if (!previous || GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&windowProc)) return;
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  RemovePropW(window, kPreviousProcedure);
}

bool HoverButton::attach(HWND dialog, int id) {
  button_ = GetDlgItem(dialog, id);
  if (!button_) return false;
  const LONG_PTR style = GetWindowLongPtrW(button_, GWL_STYLE);
  SetWindowLongPtrW(button_, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
  SetPropW(button_, kProperty, this);
  // Subclassed by hand, not through the common controls: the main window's
  // first page shows before that DLL is loaded.
  if (!previousProcedure(button_)) {
    const LONG_PTR previous =
        SetWindowLongPtrW(button_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&windowProc));
    SetPropW(button_, kPreviousProcedure, reinterpret_cast<HANDLE>(previous));
  }
  previous_ = previousProcedure(button_);
  return true;
}

HBITMAP HoverButton::Face::get() const {
  if (!bitmap && id) bitmap = loadBitmap(id);
  return bitmap;
}

void HoverButton::releaseBitmaps() {
  for (Face* face : {&normal_, &pressed_, &hoverFace_}) {
    if (face->bitmap) DeleteObject(face->bitmap);
    *face = {};
  }
}

int HoverButton::loadBitmaps(int normalId, int pressedId, int hoverId) {
  releaseBitmaps();
  normal_.id = normalId;
  pressed_.id = pressedId;
  hoverFace_.id = hoverId;
  return 0;
}

void HoverButton::setFaceRect(int left, int top, int right, int bottom) {
  face_ = {left, top, right, bottom};
  if (!button_) return;
  RECT now;
  GetWindowRect(button_, &now);
  MapWindowPoints(nullptr, GetParent(button_), reinterpret_cast<POINT*>(&now), 2);
  if (EqualRect(&now, &face_)) return;  // made there
  // Repainted only where it shows: moving a hidden button costs the start-up.
  MoveWindow(button_, left, top, right - left, bottom - top, IsWindowVisible(button_));
}

void HoverButton::setToolTipText(const std::string& text) {
  toolTipText_ = text;
  if (toolTip_) createToolTip();
}

// The tooltip window is made when the mouse first comes to the button: a
// window has some twenty buttons, and each pop-up costs the start-up
// several milliseconds under an X server.
void HoverButton::createToolTip() {
  if (!button_ || !toolTipText_) return;
  if (!toolTip_)
    toolTip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, button_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (!toolTip_) return;
  std::wstring wide = text::widen(*toolTipText_);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = button_;
  tool.uId = 1;
  tool.lpszText = wide.data();
  GetClientRect(button_, &tool.rect);
  SendMessageW(toolTip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

HBITMAP HoverButton::faceFor(UINT itemState) const {
  if (itemState & ODS_SELECTED) return pressed_.get();
  return hover_ ? hoverFace_.get() : normal_.get();
}

void HoverButton::draw(const DRAWITEMSTRUCT& item) const {
  HBITMAP face = faceFor(item.itemState);
  if (!face) return;
  HDC memory = CreateCompatibleDC(item.hDC);
  if (!memory) return;
  HGDIOBJ old = SelectObject(memory, face);
  BitBlt(item.hDC, 0, 0, face_.right - face_.left, face_.bottom - face_.top, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

HoverButton* HoverButton::of(HWND window) {
  return window ? static_cast<HoverButton*>(GetPropW(window, kProperty)) : nullptr;
}

void HoverButton::redraw() {
  RedrawWindow(button_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

LRESULT HoverButton::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The tooltip sees the button's mouse messages.
  if (!toolTip_ && message == WM_MOUSEMOVE) createToolTip();
  if (toolTip_ && message >= WM_MOUSEFIRST && message < WM_MOUSEWHEEL) {
    MSG msg{button_, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
    GetCursorPos(&msg.pt);
    SendMessageW(toolTip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  }
  switch (message) {
    case WM_MOUSEMOVE:
      if (!tracking_) {
        TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, button_, 1};
        tracking_ = TrackMouseEvent(&track) != FALSE;
      }
      break;
    case WM_MOUSEHOVER:
      hover_ = true;
      redraw();
      return 1;
    case WM_ERASEBKGND:  // the face covers the whole button
      return 1;
    case WM_MOUSELEAVE:
      tracking_ = false;
      hover_ = false;
      redraw();
      return 1;
    default: break;
  }
  return CallWindowProcW(previous_, button_, message, wParam, lParam);
}

LRESULT CALLBACK HoverButton::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HoverButton* self = of(window);
  if (self && message != WM_NCDESTROY) return self->onMessage(message, wParam, lParam);
  const WNDPROC previous = previousProcedure(window);
  if (message == WM_NCDESTROY) {
    if (self) self->button_ = nullptr;
    unhook(window);
  }
  return CallWindowProcW(previous, window, message, wParam, lParam);
}

}  // namespace ui
