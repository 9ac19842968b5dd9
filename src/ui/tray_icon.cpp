/*
 * Keeps one shell notification-area record that create adds and that setIcon, setTip, remove and
 * addAgain act on, all gated by enabled_. A second record is never given to the shell: only the
 * double click uses its window and identifier. Both menus are loaded from resources each time they
 * are used. prepareMenu asks the owner Dialog for check marks before the menu shows.
 */
#include "ui/tray_icon.h"

#include <algorithm>

#include "ui/shell_texts.h"
#include "common/text.h"
#include "ui/dialog.h"

namespace ui {
namespace {

void setTipField(NOTIFYICONDATAW& record, const std::string& tip) {
  const std::wstring wide = text::widen(ui::cutTrayTip(tip));
  // szTip has a fixed size, so at most its size minus one wide characters are copied, and the
  // string always ends with a terminator, even when the tip was too long.
  const size_t n = std::min(wide.size(), std::size(record.szTip) - 1);
  std::copy_n(wide.data(), n, record.szTip);
  record.szTip[n] = L'\0';
}

// Runs the owner's command-update handlers over a menu, depth first.
void updateItems(HMENU menu, const Dialog& owner) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      updateItems(sub, owner);
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    // Separators report 0, and items that cannot be read report -1; both are skipped. When
    // commandChecked has no value, the item keeps its check state from the resource.
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    if (const auto checked = owner.commandChecked(static_cast<int>(id)))
      CheckMenuItem(menu, id, MF_BYCOMMAND | (*checked ? MF_CHECKED : MF_UNCHECKED));
  }
}

}  // namespace

TrayIcon::~TrayIcon() { remove(); }

bool TrayIcon::create(Dialog* owner, UINT callbackMessage, const std::string& tipText, HICON icon,
                      UINT identifier) {
  // It is cleared first, so a failed create leaves the object disabled and later modify calls do
  // nothing.
  enabled_ = false;
  if (!owner || !IsWindow(owner->window())) return false;
  owner_ = owner;
  record_ = {};
  record_.cbSize = sizeof record_;
  record_.hWnd = owner->window();
  record_.uID = identifier;
  record_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record_.uCallbackMessage = callbackMessage;
  record_.hIcon = icon;
  setTipField(record_, tipText);
  // enabled_ follows the shell's answer, so remove and the modify calls run only after a NIM_ADD
  // that succeeded.
  enabled_ = Shell_NotifyIconW(NIM_ADD, &record_) != FALSE;
  return enabled_;
}

bool TrayIcon::setSecondRecord(Dialog* owner, UINT callbackMessage, const std::string& tipText,
                               HICON icon, UINT identifier) {
  secondOwner_ = owner;
  second_ = {};
  second_.cbSize = sizeof second_;
  second_.hWnd = owner ? owner->window() : nullptr;
  second_.uID = identifier;
  second_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  second_.uCallbackMessage = callbackMessage;
  second_.hIcon = icon;
  setTipField(second_, tipText);
  return true;
}

bool TrayIcon::setIcon(int iconResourceId) {
  HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconResourceId),
                                             IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED));
  return setIconHandle(icon);
}

bool TrayIcon::setIconHandle(HICON icon) {
  if (!enabled_) return false;
  // Only NIF_ICON is set, so NIM_MODIFY changes the icon and leaves the message and tip as they
  // are.
  record_.uFlags = NIF_ICON;
  record_.hIcon = icon;
  return Shell_NotifyIconW(NIM_MODIFY, &record_) != FALSE;
}

bool TrayIcon::setTip(const std::string& tipText) {
  setTipField(record_, tipText);
  // Both tips are stored even while disabled; only record_ is sent to the shell, and only when the
  // icon was added.
  setTipField(second_, tipText);
  if (!enabled_) return false;
  record_.uFlags = NIF_TIP;
  return Shell_NotifyIconW(NIM_MODIFY, &record_) != FALSE;
}

bool TrayIcon::remove() {
  if (!enabled_) return false;
  record_.uFlags = 0;
  const bool removed = Shell_NotifyIconW(NIM_DELETE, &record_) != FALSE;
  enabled_ = false;
  return removed;
}

bool TrayIcon::addAgain() {
  if (!enabled_) return false;
  // A copy is used because the modify calls leave record_.uFlags narrowed to one flag, and NIM_ADD
  // needs the message, icon and tip flags together.
  NOTIFYICONDATAW again = record_;
  again.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  return Shell_NotifyIconW(NIM_ADD, &again) != FALSE;
}

UINT TrayIcon::taskbarCreatedMessage() {
  // The number is registered on the first call and cached for the life of the process; the same
  // string gives the same number in every process.
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

std::string TrayIcon::tip() const { return text::narrow(record_.szTip); }

HMENU TrayIcon::prepareMenu(UINT menuId, HMENU* popup) const {
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(menuId));
  *popup = menu ? GetSubMenu(menu, 0) : nullptr;
  if (!*popup) {
    if (menu) DestroyMenu(menu);
    return nullptr;
  }
  if (owner_) updateItems(*popup, *owner_);
  // TRUE makes 0 a position rather than a command id, so the first item is shown bold.
  SetMenuDefaultItem(*popup, 0, TRUE);
  return menu;
}

LRESULT TrayIcon::onNotification(WPARAM wParam, LPARAM lParam) {
  // The callback's wParam is the uID given at create; another identifier means another icon, so 0
  // is returned.
  if (wParam != record_.uID) return 0;
  const UINT mouse = LOWORD(lParam);
  if (mouse == WM_RBUTTONUP) {
    HMENU popup = nullptr;
    HMENU menu = prepareMenu(record_.uID, &popup);
    if (!menu) return 0;
    POINT at;
    GetCursorPos(&at);
    // The owner window is brought to the front before the menu is tracked, so that a click
    // elsewhere closes the menu.
    SetForegroundWindow(record_.hWnd);
    TrackPopupMenu(popup, 0, at.x, at.y, 0, record_.hWnd, nullptr);
    PostMessageW(record_.hWnd, WM_USER, 0, 0);
    DestroyMenu(menu);
    return 1;
  }
  if (mouse == WM_LBUTTONDBLCLK) {
    // The second record's uID is used as a menu resource id; only the command id of that menu's
    // first item is read before the menu is destroyed.
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(second_.uID));
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!popup) {
      if (menu) DestroyMenu(menu);
      return 0;
    }
    const UINT first = GetMenuItemID(popup, 0);
    DestroyMenu(menu);
    SetForegroundWindow(second_.hWnd);
    SendMessageW(second_.hWnd, WM_COMMAND, first, 0);
    return 1;
  }
  // Any other mouse message is treated as handled.
  return 1;
}

}  // namespace ui
