/*
 * Builds dialog windows from templates and routes their messages to the derived class. Controls
 * can be split into those made with the window and those made later from parsed template items.
 * dialogProc ties the Dialog object to its window on WM_INITDIALOG through DWLP_USER and a
 * thread-local list. For each message it runs the shared handling for hover buttons and check
 * lists, then searches the derived class's table. runModal and endDialog share ended_ and result_:
 * the loop runs until ended_ is set, either by endDialog or by WM_NCDESTROY. preTranslate walks
 * the same thread-local list.
 */
#include "ui/dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "ui/check_list_view.h"
#include "ui/hover_button.h"

namespace ui {
namespace {

// The dialogs of this thread that exist now, for the loops' pre-translation.
thread_local std::vector<HWND> t_dialogs;

// A window counts as the dialog's when it is the dialog or any descendant, so messages to nested
// controls are relayed too.
bool belongsTo(HWND dialog, HWND target) { return target == dialog || IsChild(dialog, target); }

}  // namespace

Dialog::~Dialog() {
  if (window_ && IsWindow(window_)) {
    // Cleared first, so every message sent while the window is destroyed returns FALSE before the
    // table is touched; by now the derived part is gone. That early return also skips the
    // WM_NCDESTROY branch, so the list entry is removed here.
    SetWindowLongPtrW(window_, DWLP_USER, 0);
    std::erase(t_dialogs, window_);
    DestroyWindow(window_);
  }
}

HWND Dialog::createModeless(int templateId, HWND parent) {
  ended_ = false;
  // Items left over from an earlier window are dropped, so createLaterControls only ever makes
  // controls of this one.
  later_.clear();
  HINSTANCE module = GetModuleHandleW(nullptr);
  if (makeFirst_)
    if (const auto parsed = readTemplate(module, templateId)) {
      // The filter runs in template order, so later_ keeps the left-out items in that order too.
      const std::vector<uint8_t> first = parsed->keeping([this](const DialogItem& item) {
        if (makeFirst_(static_cast<int>(item.id))) return true;
        later_.push_back(item);
        return false;
      });
      HWND made = CreateDialogIndirectParamW(module, reinterpret_cast<LPCDLGTEMPLATEW>(first.data()), parent,
                                             dialogProc, reinterpret_cast<LPARAM>(this));
      // With no window there is nothing to add controls to, so later calls make nothing.
      if (!made) later_.clear();
      return made;
    }
  // Reached without a filter or with an unreadable template: every control is made now and later_
  // stays empty.
  return CreateDialogParamW(module, MAKEINTRESOURCEW(templateId), parent, dialogProc, reinterpret_cast<LPARAM>(this));
}

// nullopt when the template cannot be read as an extended one: the window is
// then made with every control.
std::optional<DialogTemplate> Dialog::readTemplate(HINSTANCE module, int templateId) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5));  // RT_DIALOG
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const auto* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  if (!bytes) return std::nullopt;
  return DialogTemplate::parse({bytes, SizeofResource(module, found)});
}

// As the dialog manager makes a control, but hidden: the window shows it when
// its time comes.
bool Dialog::createLaterControls(size_t most) {
  return createLaterControls([](int) { return true; }, most);
}

bool Dialog::createLaterControls(const std::function<bool(int controlId)>& which, size_t most) {
  HINSTANCE module = GetModuleHandleW(nullptr);
  const auto font = static_cast<WPARAM>(SendMessageW(window_, WM_GETFONT, 0, 0));
  // Items that `which` rejects stay in later_ and do not use up `most`; erase hands back the next
  // item, so the walk goes on without skipping any.
  for (auto next = later_.begin(); next != later_.end() && most > 0;) {
    if (!which(static_cast<int>(next->id))) {
      ++next;
      continue;
    }
    const DialogItem& item = *next;
    RECT place{item.x, item.y, item.cx, item.cy};  // each field maps on its own
    MapDialogRect(window_, &place);
    if (const std::optional<RECT> given = placeLater_ ? placeLater_(static_cast<int>(item.id)) : std::nullopt)
      place = {given->left, given->top, given->right - given->left, given->bottom - given->top};
    const auto* className = reinterpret_cast<const wchar_t*>(item.className.c_str());
    const auto* title = reinterpret_cast<const wchar_t*>(item.title.c_str());
    HWND control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, className, title,
                                   (item.style | WS_CHILD) & ~WS_VISIBLE, place.left, place.top, place.right,
                                   place.bottom, window_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)),
                                   module, nullptr);
    if (control && font) SendMessageW(control, WM_SETFONT, font, FALSE);
    next = later_.erase(next);
    --most;
  }
  // True only once no item is left, counting those `which` skipped.
  return later_.empty();
}

INT_PTR Dialog::runModal(int templateId, HWND owner) {
  modal_ = true;
  ended_ = false;
  result_ = -1;
  // Read before anything else, so an owner that an outer modal loop had already disabled is left
  // disabled afterwards.
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  HWND self = createModeless(templateId, owner);
  if (!self) {
    modal_ = false;
    return -1;
  }
  // The initialisation may already have ended the dialog.
  if (!ended_ && IsWindow(self)) {
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    // As the system's modal dialogs do, a template without WS_VISIBLE is
    // shown once its initialisation is done.
    if (!IsWindowVisible(self)) ShowWindow(self, SW_SHOWNORMAL);
    MSG msg;
    while (!ended_) {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == 0) {
        // GetMessageW took the WM_QUIT out of the queue, so it is posted again for the outer loop.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      // A negative result is a GetMessageW error; the loop stops instead of spinning.
      if (got < 0) break;
      if (preTranslate(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
  }
  // WM_NCDESTROY then clears window_, so a second destroy never happens.
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  modal_ = false;
  return result_;
}

void Dialog::endDialog(INT_PTR result) {
  result_ = result;
  ended_ = true;
  // A modeless window has no loop to leave; its WM_NCDESTROY sets ended_ again and clears window_.
  if (!modal_ && window_) DestroyWindow(window_);
  else if (window_) PostMessageW(window_, WM_NULL, 0, 0);  // wake the modal loop
}

int Dialog::runMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

bool Dialog::preTranslate(MSG& msg) {
  // The first dialog that owns the target decides the message; a message outside every dialog is
  // left to the caller.
  for (HWND dialog : t_dialogs) {
    if (!belongsTo(dialog, msg.hwnd)) continue;
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE))
      return true;
    return IsDialogMessageW(dialog, &msg) != FALSE;
  }
  return false;
}

const Dialog::Entry* Dialog::find(UINT message, WPARAM wParam, LPARAM lParam) const {
  // Linear scan where the first match wins, so an entry for one id must come before a catch-all
  // entry (id 0) for the same message.
  for (const Entry& e : messageTable()) {
    if (e.message != message) continue;
    // Command and notification entries with id 0 take every id.
    if (message == WM_COMMAND && e.commandId != 0 && e.commandId != LOWORD(wParam)) continue;
    if (message == WM_NOTIFY && e.commandId != 0 &&
        e.commandId != reinterpret_cast<const NMHDR*>(lParam)->idFrom)
      continue;
    return &e;
  }
  return nullptr;
}

bool Dialog::handleShared(UINT message, WPARAM, LPARAM lParam, INT_PTR* result) {
  // The button is found through its window property, so any dialog draws it, whatever its table
  // holds.
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (HoverButton* button = HoverButton::of(item->hwndItem)) {
      button->draw(*item);
      *result = TRUE;
      return true;
    }
  }
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (CheckListView* list = CheckListView::of(header->hwndFrom)) {
      if (header->code == LVN_GETDISPINFOW) {
        list->onGetDispInfo(*reinterpret_cast<NMLVDISPINFOW*>(lParam));
        *result = 0;
        return true;
      }
      // Every notification from the list passes here, both before and after the ones answered.
      list->noteMarksChange(*header);
      if (header->code == LVN_ITEMCHANGED && list->isStrayCheckChange(*reinterpret_cast<const NMLISTVIEW*>(lParam))) {
        *result = 0;
        return true;
      }
    }
  }
  return false;
}

INT_PTR CALLBACK Dialog::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // lParam is the Dialog that createModeless passed as its creation parameter. Messages sent
  // before this one find no object and get FALSE.
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Dialog*>(lParam);
    self->window_ = window;
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    t_dialogs.push_back(window);
  }
  auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
  if (!self) return FALSE;
  if (message == WM_NCDESTROY) {
    std::erase(t_dialogs, window);
    self->window_ = nullptr;
    // Ends a modal loop whose window was destroyed from elsewhere.
    self->ended_ = true;
    SetWindowLongPtrW(window, DWLP_USER, 0);
    return FALSE;
  }
  INT_PTR shared = 0;
  if (handleShared(message, wParam, lParam, &shared)) {
    SetWindowLongPtrW(window, DWLP_MSGRESULT, shared);
    return TRUE;
  }
  const Entry* entry = self->find(message, wParam, lParam);
  if (!entry) {
    INT_PTR result = 0;
    // Only registered messages (0xC000 and up) are offered to onUnlistedMessage.
    if (message < 0xC000 || !self->onUnlistedMessage(message, wParam, lParam, &result)) return FALSE;
    SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
    return TRUE;
  }
  const INT_PTR result = entry->handler(*self, wParam, lParam);
  // The dialog manager reads this return value itself, not DWLP_MSGRESULT.
  if (message == WM_INITDIALOG) return result;
  // Control-colour requests want the brush as the dialog procedure's result.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) return result;
  SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
  return TRUE;
}

}  // namespace ui
