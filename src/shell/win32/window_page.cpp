/*
 * setText writes to an existing control or holds the text by id, and showHeldTexts replays what
 * was held.
 */
#include "shell/win32/window_page.h"

#include "common/text.h"

namespace shell {

void WindowContext::setText(int id, const std::string& text) const {
  if (HWND control = GetDlgItem(window, id))
    SetWindowTextW(control, text::widen(text).c_str());
  else
    heldTexts_[id] = text;
}

void WindowContext::showHeldTexts() const {
  std::map<int, std::string> held;
  // Swapping empties the store first, so a control that is still missing is held again rather than
  // lost.
  held.swap(heldTexts_);
  for (const auto& [id, text] : held) setText(id, text);
}

}  // namespace shell
