// tvwin: drives a window of ours from outside, for `make run` and scripts.
//
//   tvwin wait TITLE MS        exit 0 once a visible window TITLE exists (within MS)
//   tvwin command TITLE ID     post WM_COMMAND ID to window TITLE (not to a message box of that caption)
//   tvwin answer TITLE ID      press button ID of every message box captioned TITLE
//   tvwin gone TITLE MS        exit 0 once no window TITLE is left (within MS)
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

HWND find(const wchar_t* title) { return FindWindowW(nullptr, title); }

// A message box: a dialog with the system's text static.
bool isMessageBox(HWND w) { return GetDlgItem(w, 0xFFFF) != nullptr; }

// The top-level windows titled `title`, message boxes or the others.
std::vector<HWND> windowsTitled(const wchar_t* title, bool messageBoxes) {
  std::vector<HWND> found;
  for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, nullptr, title)) != nullptr;)
    if (isMessageBox(w) == messageBoxes) found.push_back(w);
  return found;
}

int waitUntil(const wchar_t* title, DWORD ms, bool present) {
  const DWORD started = GetTickCount();
  for (;;) {
    HWND w = find(title);
    if (present ? (w && IsWindowVisible(w)) : !w) return 0;
    if (GetTickCount() - started >= ms) return 1;
    Sleep(50);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fwprintf(stderr, L"usage: tvwin wait|gone TITLE MS | tvwin command|answer TITLE ID\n");
    return 2;
  }
  const std::wstring verb = argv[1];
  const wchar_t* title = argv[2];
  const unsigned long number = std::wcstoul(argv[3], nullptr, 10);
  if (verb == L"wait") return waitUntil(title, number, true);
  if (verb == L"gone") return waitUntil(title, number, false);
  if (verb == L"command") {
    const std::vector<HWND> windows = windowsTitled(title, false);
    if (windows.empty()) return 1;
    return PostMessageW(windows.front(), WM_COMMAND, number, 0) ? 0 : 1;
  }
  if (verb == L"answer") {
    for (HWND box : windowsTitled(title, true)) PostMessageW(box, WM_COMMAND, number, 0);
    return 0;
  }
  return 2;
}
