/*
 * Helpers for the caption-less skinned windows: they set up a HoverButton from one table row, size
 * and centre a window, and turn a press on the surface into a caption drag.
 */
#include "ui/skinned_window.h"

namespace ui {

bool setUpSkinnedButton(HWND dialog, HoverButton& button, const SkinnedButton& skin) {
  if (!button.attach(dialog, skin.id)) return false;
  button.loadBitmaps(skin.normal, skin.pressed, skin.hover);
  button.setFaceRect(skin.face.left, skin.face.top, skin.face.right, skin.face.bottom);
  button.setToolTipText(skin.toolTip);
  ShowWindow(button.window(), SW_SHOW);
  return true;
}

void sizeAndCentre(HWND window, int width, int height) {
  // On a screen 1920 pixels wide, a width of 400 gives x = (1920 - 400) / 2 = 760; a window wider
  // than the screen gets a negative x.
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER);
}

void dragFromAnyPoint(HWND window, LPARAM cursor) {
  PostMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, cursor);
}

}  // namespace ui
