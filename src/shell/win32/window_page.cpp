#include "shell/win32/window_page.h"

#include "common/text.h"

namespace shell {

void WindowContext::setText(int id, const std::string& text) const {
  SetDlgItemTextW(window, id, text::widen(text).c_str());
}

}  // namespace shell
