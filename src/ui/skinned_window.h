// What the small caption-less skinned windows share: hover buttons set up
// from a table, a fixed pixel size centred on the screen, and the drag from
// any point of their surface.
#pragma once

#include <windows.h>

#include "ui/hover_button.h"

namespace ui {

struct SkinnedButton {
  int id;
  RECT face;  // client pixels
  int normal, pressed, hover;
  const char* toolTip;
};

// Takes over the dialog's control, gives it its faces, place and tooltip,
// and shows it. False when the dialog has no such control.
bool setUpSkinnedButton(HWND dialog, HoverButton& button, const SkinnedButton& skin);

// Sizes the window to width × height pixels and centres it on the screen.
void sizeAndCentre(HWND window, int width, int height);

// A press anywhere on the window moves it, as a press on a caption would.
void dragFromAnyPoint(HWND window, LPARAM cursor);

}  // namespace ui
