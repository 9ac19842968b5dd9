// A badge: a small child window that paints a short text in white on a
// filled rounded rectangle of its own colour, whatever lies behind it (so
// it needs nothing from its parent's colour handling).
#pragma once

#include <windows.h>

#include <string>

namespace ui {

struct BadgeStyle {
  COLORREF fill;
  COLORREF text;
};

// The badge window (its text is the window text), or nullptr.
HWND createBadge(HWND parent, int id, const std::string& text, RECT place, BadgeStyle style);

}  // namespace ui
