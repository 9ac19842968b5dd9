// bench_header_box: the main window's optimisation list (1032) filled with
// checked rows through the list's own insertRow, as the search fills it, on
// the window's thread. Prints "ROWS RUN MILLISECONDS" lines (run 0 is a
// warm-up) and one "ratio" line: the time per row of the large fill over
// that of a fill a tenth as large (about 1 when a row costs the same
// whatever the list holds, about 10 when every row reads the whole list),
// and the large fill over the same rows put through the messages of an
// ordinary list view, which keeps the rows itself. The optimisation page is
// shown and each fill ends with the list drawn.
//
//   bench_header_box ROWS RUNS
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/win32/main_window.h"
#include "settings/key_layout.h"

namespace {

constexpr int kResultList = 1032;

double nowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Milliseconds to fill the emptied list with `rows` checked rows.
double fill(ui::CheckListView& list, int rows) {
  list.deleteAllRows();
  const double start = nowMs();
  for (int i = 0; i < rows; ++i)
    list.insertRow(0, {"C:\\Temp\\junk" + std::to_string(i) + ".tmp", "junk", "", "1"}, true);
  // As the window's thread goes on: its messages, then the list drawn.
  pump();
  UpdateWindow(list.window());
  const double ms = nowMs() - start;
  // What the control itself answers, as another process would read it.
  HWND control = list.window();
  const auto checkedAt = [&](int row) { return ListView_GetItemState(control, row, 0xF000) == 0x2000; };
  if (list.rowCount() != rows || ListView_GetItemCount(control) != rows || !checkedAt(0) ||
      !checkedAt(rows - 1) || list.headerImage() != 2) {
    std::fprintf(stderr, "bench_header_box: the list is wrong after the fill\n");
    std::exit(2);
  }
  return ms;
}

// What the list control would cost keeping the rows itself: the same rows
// through the messages of an ordinary list view (no owner data) of the
// same size and columns, made beside the window's list.
HWND makeOrdinaryList(HWND like) {
  RECT r;
  GetWindowRect(like, &r);
  MapWindowPoints(nullptr, GetParent(like), reinterpret_cast<POINT*>(&r), 2);
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT | LVS_SHOWSELALWAYS, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, GetParent(like), nullptr, nullptr, nullptr);
  ListView_SetExtendedListViewStyle(list, ListView_GetExtendedListViewStyle(like));
  for (int column = 0; column < 4; ++column) {
    LVCOLUMNW c{};
    c.mask = LVCF_WIDTH;
    c.cx = ListView_GetColumnWidth(like, column);
    SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&c));
  }
  return list;
}

double fillBare(HWND control, int rows) {
  ListView_DeleteAllItems(control);
  const double start = nowMs();
  for (int i = 0; i < rows; ++i) {
    std::wstring first = L"C:\\Temp\\junk" + std::to_wstring(i) + L".tmp";
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = first.data();
    const int row = static_cast<int>(SendMessageW(control, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    for (const wchar_t* text : {L"junk", L"", L"1"}) {
      LVITEMW sub{};
      sub.iSubItem = text[0] == L'j' ? 1 : (text[0] ? 3 : 2);
      sub.pszText = const_cast<wchar_t*>(text);
      SendMessageW(control, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&sub));
    }
    ListView_SetItemState(control, row, 0x2000, 0xF000);
  }
  pump();
  UpdateWindow(control);
  return nowMs() - start;
}

double best(ui::CheckListView& list, int rows, int runs, const char* label) {
  static HWND ordinary = makeOrdinaryList(list.window());
  std::vector<double> times;
  for (int run = 0; run <= runs; ++run) {
    const double ms = label[0] == 'b' ? fillBare(ordinary, rows) : fill(list, rows);
    std::printf("%s %d %d %.1f\n", label, rows, run, ms);
    if (run > 0) times.push_back(ms);
  }
  return *std::min_element(times.begin(), times.end());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rows = argc > 1 ? _wtoi(argv[1]) : 20000;
  const int runs = argc > 2 ? _wtoi(argv[2]) : 3;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // Nowhere to report to: the window's counter and notices meet no server.
  HKEY key;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Torvane_KOR", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    const wchar_t server[] = L"http://127.0.0.1:9";
    RegSetValueExW(key, L"ServerUrl", 0, REG_SZ, reinterpret_cast<const BYTE*>(server), sizeof server);
    const wchar_t off[] = L"0";
    RegSetValueExW(key, L"RealTimeMsg", 0, REG_SZ, reinterpret_cast<const BYTE*>(off), sizeof off);
    RegCloseKey(key);
  }
  app::MainWindow window("");
  if (!window.create()) return 2;
  pump();
  window.context().showPage(shell::Page::Optimisation);
  pump();
  ui::CheckListView& list = window.context().list(kResultList);
  const double small = best(list, rows / 10, runs, "rows");
  const double large = best(list, rows, runs, "rows");
  const double bare = best(list, rows, runs, "bare");
  std::printf("ratio %.2f (per row, %d rows over %d rows)\n", (large / rows) / (small / (rows / 10)), rows,
              rows / 10);
  std::printf("over bare %.4f (%d rows through insertRow over an ordinary list view's messages)\n", large / bare, rows);
  std::fflush(stdout);
  window.close();
  return 0;
}
