/*
 * A modal dialog that edits the folder stored under keys::value::kScanLocation. messageTable maps
 * each message, and each command by its control id, to a handler. onInitDialog fills the edit box
 * from the store, and the browse and default buttons change only the edit box. Only onApply writes
 * the folder back, then ends with IDOK; cancel and close end with IDCANCEL and store nothing.
 */
#include "settings/win32/scan_location_dialog.h"

#include <windows.h>
#include <shlobj.h>

#include "common/text.h"
#include "settings/key_layout.h"

namespace settings {
namespace {

constexpr int kFolderEdit = 1077;
constexpr int kBrowse = 1078;
constexpr int kCancel = 1079;
constexpr int kUseDefault = 1081;
constexpr int kApply = 1082;
constexpr int kIcon = 128;
constexpr const char* kDefaultLocation = "C:\\";

std::string editText(HWND dialog) {
  HWND edit = GetDlgItem(dialog, kFolderEdit);
  // Makes room for length characters plus the terminator, then cuts the string to the count
  // GetWindowTextW actually copied, so no trailing nulls reach text::narrow.
  const int length = GetWindowTextLengthW(edit);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), length + 1)));
  return text::narrow(text);
}

void setEditText(HWND dialog, const std::string& text) {
  SetDlgItemTextW(dialog, kFolderEdit, text::widen(text).c_str());
}

}  // namespace

std::span<const ui::Dialog::Entry> ScanLocationDialog::messageTable() const {
  using D = ScanLocationDialog;
  static constexpr Entry kTable[] = {
      {WM_INITDIALOG, 0, &bind<D, &D::onInitDialog>},
      {WM_COMMAND, kUseDefault, &bind<D, &D::onDefault>},
      {WM_COMMAND, kBrowse, &bind<D, &D::onBrowse>},
      {WM_COMMAND, kApply, &bind<D, &D::onApply>},
      {WM_COMMAND, kCancel, &bind<D, &D::onCancel>},
      {WM_CLOSE, 0, &bind<D, &D::onClose>},
  };
  return kTable;
}

INT_PTR ScanLocationDialog::onInitDialog(WPARAM, LPARAM) {
  // LR_SHARED leaves the icon's lifetime to the system, so it is not destroyed here; the one icon
  // serves both the big and small slots.
  HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIcon), IMAGE_ICON, 0,
                                             0, LR_DEFAULTSIZE | LR_SHARED));
  SendMessageW(window(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(window(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  const std::string stored = store_.readString(keys::kRoot, keys::kMain, keys::value::kScanLocation, keys::kDefault);
  // A stored value equal to keys::kDefault is shown as kDefaultLocation; any other value is shown
  // as it is.
  setEditText(window(), stored == keys::kDefault ? kDefaultLocation : stored);
  return TRUE;
}

INT_PTR ScanLocationDialog::onDefault(WPARAM, LPARAM) {
  setEditText(window(), kDefaultLocation);
  return TRUE;
}

INT_PTR ScanLocationDialog::onBrowse(WPARAM, LPARAM) {
  const std::wstring prompt = text::widen("폴더를 선택하세요.");
  BROWSEINFOW browse{};
  browse.hwndOwner = window();
  browse.lpszTitle = prompt.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  // Null when the user cancels the picker, and the edit box keeps its text.
  PIDLIST_ABSOLUTE picked = SHBrowseForFolderW(&browse);
  if (!picked) return TRUE;
  wchar_t path[MAX_PATH] = L"";
  // Fails for a pick with no file-system path, which leaves the edit box alone; the PIDL is freed
  // either way.
  if (SHGetPathFromIDListW(picked, path)) setEditText(window(), text::narrow(path));
  CoTaskMemFree(picked);
  return TRUE;
}

INT_PTR ScanLocationDialog::onApply(WPARAM, LPARAM) {
  // Writes the edit text as typed, with no check, even when it is empty.
  store_.writeString(keys::kRoot, keys::kMain, keys::value::kScanLocation, editText(window()));
  endDialog(IDOK);
  return TRUE;
}

INT_PTR ScanLocationDialog::onCancel(WPARAM, LPARAM) {
  endDialog(IDCANCEL);
  return TRUE;
}

INT_PTR ScanLocationDialog::onClose(WPARAM, LPARAM) {
  endDialog(IDCANCEL);
  return TRUE;
}

}  // namespace settings
