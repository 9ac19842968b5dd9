/*
 * Adds the development badge through ui::createBadge only when trustsTestKey() is true; otherwise
 * nothing is created and nullptr is returned.
 */
#include "update/win32/development_mark.h"

#include "ui/badge.h"
#include "update/win32/signature_check.h"

namespace update {

HWND addDevelopmentBuildMark(HWND parent, RECT place) {
  if (!trustsTestKey()) return nullptr;
  return ui::createBadge(parent, kDevelopmentBuildMarkId, kDevelopmentBuildText, place,
                         {RGB(0xD9, 0x4A, 0x1E), RGB(0xFF, 0xFF, 0xFF)});
}

}  // namespace update
