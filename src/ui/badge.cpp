/*
 * Registers one window class, the first time a badge is created, and creates badges as child
 * windows of that class. Each badge keeps its fill and text colours in the window's two extra
 * LONG_PTR slots. createBadge writes them after creation, and the paint procedure reads them on
 * every WM_PAINT. Painting fills a borderless rounded rectangle over the client area and centres
 * the window text on it in the parent's font.
 */
#include "ui/badge.h"

#include "common/text.h"

namespace ui {
namespace {

constexpr wchar_t kClassName[] = L"TorvaneBadge";
// The window's extra bytes: its two colours.
constexpr int kFillSlot = 0;
// The second slot starts one LONG_PTR in; the class reserves room for two.
constexpr int kTextSlot = sizeof(LONG_PTR);

LRESULT CALLBACK badgeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only painting is handled here; every other message takes the default path.
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  const auto fillColour = static_cast<COLORREF>(GetWindowLongPtrW(window, kFillSlot));
  const auto textColour = static_cast<COLORREF>(GetWindowLongPtrW(window, kTextSlot));
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  // The class has no background brush: behind the rounded corners the
  // parent's picture stays.
  HBRUSH fill = CreateSolidBrush(fillColour);
  HGDIOBJ oldBrush = SelectObject(dc, fill);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // With the null pen, RoundRect fills one pixel short on the right and bottom, so those edges are
  // passed one past the client rect. The 6, 6 is the size of the corner ellipse.
  RoundRect(dc, client.left, client.top, client.right + 1, client.bottom + 1, 6, 6);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(fill);
  wchar_t label[64] = L"";
  // Texts longer than 63 characters are cut to fit the buffer.
  GetWindowTextW(window, label, 64);
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(GetParent(window), WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, textColour);
  DrawTextW(dc, label, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldFont);
  EndPaint(window, &paint);
  return 0;
}

bool registerBadgeClass() {
  // The registration runs once per process. A class that is already registered counts as success.
  static const bool registered = [] {
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = badgeProcedure;
    kind.cbWndExtra = 2 * sizeof(LONG_PTR);
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    kind.lpszClassName = kClassName;
    return RegisterClassExW(&kind) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

}  // namespace

HWND createBadge(HWND parent, int id, const std::string& text, RECT place, BadgeStyle style) {
  if (!registerBadgeClass()) return nullptr;
  HWND badge = CreateWindowExW(0, kClassName, text::widen(text).c_str(), WS_CHILD | WS_VISIBLE, place.left,
                               place.top, place.right - place.left, place.bottom - place.top, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (!badge) return nullptr;
  // The colours go into the slots once the window exists, for badgeProcedure to read.
  SetWindowLongPtrW(badge, kFillSlot, static_cast<LONG_PTR>(style.fill));
  SetWindowLongPtrW(badge, kTextSlot, static_cast<LONG_PTR>(style.text));
  return badge;
}

}  // namespace ui
